#include "report/ansi_report.h"

namespace tavrik {

void AnsiReport::open(std::string_view path) {
  channel_ = files_.nextFreeChannel();
  files_.openForWriting(path, channel_);
}

void AnsiReport::writeHead() {
  // Centred by the plain title: the sequences take no columns.
  Text title = concat(AnsiClearScreen, centringPad(TitleText));
  title += AnsiBrightYellow;
  title += TitleMark;
  title += AnsiBrightRed;
  title += TitleAfterMark;
  writeLine(title);
  writeRule(TopRule);
  writeLine(ansiLine(headingCells()));
  writeRule(MiddleRule);
}

void AnsiReport::writeRow(const TransferRecord& record) {
  row_.clear();
  appendAnsiRow(row_, record);
  writeLine(row_);
}

void AnsiReport::writeTableEnd() { writeRule(BottomRule); }

void AnsiReport::writeBestSection(BestSectionKind kind, const TransferRecord& record) {
  writeLine(concat(AnsiBrightYellow, centred(bestSectionHeading(kind))));
  writeRule(TopRule);
  writeRow(record);
  writeRule(BottomRule);
}

void AnsiReport::writeFooter() { writeLine(concat(AnsiReset, centred(FooterText))); }

void AnsiReport::close() { files_.closeFile(channel_); }

void AnsiReport::writeRule(std::string_view rule) { writeLine(concat(AnsiBlue, rule)); }

void AnsiReport::writeLine(std::string_view line) { files_.writeLine(channel_, line); }

}  // namespace tavrik
