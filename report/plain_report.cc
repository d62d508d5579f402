#include "report/plain_report.h"

namespace tavrik {

void PlainReport::open(std::string_view path) {
  channel_ = files_.nextFreeChannel();
  files_.openForWriting(path, channel_);
}

void PlainReport::writeHead() {
  writeLine(centred(TitleText));
  writeLine(TopRule);
  writeLine(plainLine(headingCells()));
  writeLine(MiddleRule);
}

void PlainReport::writeRow(const TransferRecord& record) {
  row_.clear();
  appendPlainRow(row_, record);
  writeLine(row_);
}

void PlainReport::writeTableEnd() { writeLine(BottomRule); }

void PlainReport::writeBestSection(BestSectionKind kind, const TransferRecord& record) {
  writeLine(centred(bestSectionHeading(kind)));
  writeLine(TopRule);
  writeRow(record);
  writeLine(BottomRule);
}

void PlainReport::writeFooter() { writeLine(centred(FooterText)); }

void PlainReport::close() { files_.closeFile(channel_); }

void PlainReport::writeLine(std::string_view line) { files_.writeLine(channel_, line); }

}  // namespace tavrik
