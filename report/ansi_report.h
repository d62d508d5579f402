// AnsiReport: the ANSI report, the table of the plain report with colour
// sequences, which clears the viewer's screen first.
#pragma once

#include <string_view>

#include "base/line_files.h"
#include "base/text.h"
#include "report/layout.h"
#include "scan/transfer_record.h"

namespace tavrik {

class AnsiReport {
 public:
  explicit AnsiReport(LineFiles& files) : files_(files) {}

  /// Creates or empties the file at path under a new channel.
  void open(std::string_view path);
  /// The screen clear and the coloured title, the top rule, the heading line
  /// and the middle rule.
  void writeHead();
  void writeRow(const TransferRecord& record);
  /// The bottom rule that closes the main table.
  void writeTableEnd();
  /// The centred heading, then the record's row between a top and a bottom rule.
  void writeBestSection(BestSectionKind kind, const TransferRecord& record);
  /// The attribute reset and the centred footer.
  void writeFooter();
  void close();

 private:
  void writeRule(std::string_view rule);
  void writeLine(std::string_view line);

  LineFiles& files_;
  int channel_ = 0;
  Text row_;  // reused for every row
};

}  // namespace tavrik
