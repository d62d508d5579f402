// PlainReport: the plain-text report, the transfer table in CP437 box
// characters without control sequences.
#pragma once

#include <string_view>

#include "base/line_files.h"
#include "base/text.h"
#include "report/layout.h"
#include "scan/transfer_record.h"

namespace tavrik {

class PlainReport {
 public:
  explicit PlainReport(LineFiles& files) : files_(files) {}

  /// Creates or empties the file at path under a new channel.
  void open(std::string_view path);
  /// The centred title, the top rule, the heading line and the middle rule.
  void writeHead();
  void writeRow(const TransferRecord& record);
  /// The bottom rule that closes the main table.
  void writeTableEnd();
  /// The centred heading, then the record's row between a top and a bottom rule.
  void writeBestSection(BestSectionKind kind, const TransferRecord& record);
  /// The centred footer line.
  void writeFooter();
  void close();

 private:
  void writeLine(std::string_view line);

  LineFiles& files_;
  int channel_ = 0;
  Text row_;  // reused for every row
};

}  // namespace tavrik
