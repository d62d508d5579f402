// PlainReport: the plain-text report, the transfer table in CP437 box
// characters without control sequences.
#pragma once

#include "report/table_report.h"

namespace tavrik {

/// The lines of the plain report.
struct PlainStyle {
  static constexpr Frame frame = Frame::Plain;
  static void title(Text& out);
  static void rule(Text& out, std::string_view rule);
  static void heading(Text& out);
  static void sectionHeading(Text& out, BestSectionKind kind);
  static void footer(Text& out);
};

using PlainReport = TableReport<PlainStyle>;

}  // namespace tavrik
