// TableReport: a report file that holds the transfer table, its best sections
// and its footer. The plain and the ANSI report differ only in how a Style
// spells each line.
#pragma once

#include <string_view>

#include "base/files/file_table.h"
#include "base/files/report_writer.h"
#include "base/text/text.h"
#include "report/layout.h"
#include "scan/transfer_record.h"

namespace tavrik {

/// A Style appends one whole line (without its line end) to a text: title,
/// rule, heading, sectionHeading and footer; its frame says how rows look.
template <class Style>
class TableReport {
 public:
  explicit TableReport(FileTable& files) : files_(files) {}

  /// Creates or empties the file at path under a new channel; its failures name subject.
  void open(std::string_view path, Subject subject) {
    channel_ = files_.nextFreeChannel(subject);
    files_.openForWriting(path, channel_, subject);
    writer_ = &files_.writerOf(channel_);
  }
  /// The title, the top rule, the heading line and the middle rule.
  void writeHead() {
    writeLine([](Text& out) { Style::title(out); });
    writeRule(TopRule);
    writeLine([](Text& out) { Style::heading(out); });
    writeRule(MiddleRule);
  }
  void writeRow(const TransferView& record) { writeRow(layOut(record)); }
  /// The row goes straight into the file's buffer, or piece by piece when it is too long.
  void writeRow(const TransferLayout& layout) {
    char* room = writer_->beginLine();
    std::size_t placed = putRow(room, ReportWriter::LineRoom, Style::frame, layout);
    if (placed == 0) [[unlikely]] return writeLongRow(room, layout);
    writer_->endLine(room + placed);
  }
  /// The bottom rule that closes the main table.
  void writeTableEnd() { writeRule(BottomRule); }
  /// The centred heading, then the record's row between a top and a bottom rule.
  void writeBestSection(BestSectionKind kind, const TransferView& record) {
    writeLine([kind](Text& out) { Style::sectionHeading(out, kind); });
    writeRule(TopRule);
    writeRow(record);
    writeRule(BottomRule);
  }
  void writeFooter() {
    writeLine([](Text& out) { Style::footer(out); });
  }
  void close() {
    writer_ = nullptr;
    files_.closeFile(channel_);
  }

 private:
  [[gnu::noinline]] void writeLongRow(char* room, const TransferLayout& layout) {
    forEachRowPiece(Style::frame, layout,
                    [&](std::string_view piece) { room = writer_->putInLine(room, piece); });
    writer_->endLine(room);
  }
  void writeRule(std::string_view rule) {
    writeLine([rule](Text& out) { Style::rule(out, rule); });
  }
  template <class Compose>
  void writeLine(Compose compose) {
    line_.clear();
    compose(line_);
    writer_->endLine(writer_->putInLine(writer_->beginLine(), line_));
  }

  FileTable& files_;
  int channel_ = 0;
  ReportWriter* writer_ = nullptr;
  Text line_;  // reused for every line
};

}  // namespace tavrik
