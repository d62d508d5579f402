// AnsiReport: the ANSI report, the table of the plain report with colour
// sequences, which clears the viewer's screen first.
#pragma once

#include "report/table_report.h"

namespace tavrik {

/// The lines of the ANSI report: the plain lines with their colour sequences.
struct AnsiStyle {
  static constexpr Frame frame = Frame::Ansi;
  /// The screen clear, then the title with its mark and text coloured apart.
  static void title(Text& out);
  static void rule(Text& out, std::string_view rule);
  static void heading(Text& out);
  static void sectionHeading(Text& out, BestSectionKind kind);
  /// The only attribute reset of the report, then the centred footer.
  static void footer(Text& out);
};

using AnsiReport = TableReport<AnsiStyle>;

}  // namespace tavrik
