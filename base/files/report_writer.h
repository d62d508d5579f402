// ReportWriter: the lines of a file open for writing, buffered and sent in
// blocks, so that a write that the disk takes only in part leaves whole lines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>

#include "base/bytes/output_buffer.h"
#include "base/errors/errors.h"
#include "base/errors/interrupts.h"

namespace tavrik {

class System;
struct OpenFile;
enum class HostError;

/// Writes the lines of one file open for writing, each in one step: begun,
/// put in place (and added to, for a long one), ended with CR LF. A line put
/// in place goes into the buffer without a call until a block is full; a
/// signal takes effect where a line begins, never inside it. The old bytes of
/// the file are cut off at the first write that reaches it, or at the close of
/// a run that did not fail.
class ReportWriter {
 public:
  /// Bytes of a line that beginLine and putInLine always leave room for.
  static constexpr std::size_t LineRoom = 2048;

  ReportWriter(System& system, OpenFile& file);
  ~ReportWriter();
  ReportWriter(const ReportWriter&) = delete;
  ReportWriter& operator=(const ReportWriter&) = delete;

  /// Starts a line: acts on a waiting signal, then gives where up to
  /// LineRoom bytes of the line can be put.
  char* beginLine() {
    checkInterrupts();
    return bytes_.end();
  }
  /// Keeps the bytes of the line put up to end and adds more of any length;
  /// gives where the next LineRoom bytes of the line can be put.
  char* putInLine(char* end, std::string_view more);
  /// Ends the line whose bytes were put up to end with CR LF.
  void endLine(char* end) {
    if (endBufferedLine(end)) [[unlikely]] sendLineBlock();
  }

  /// From now on a write that a pipe or device cannot take at once gives up
  /// the file: a signal ends the run.
  void giveUpWaitingWrites() { givingUp_ = true; }
  /// Writes what waits; a failure names action (a write, or the close).
  void flush(Action action);
  /// Writes what waits on the way out of a failed run: a signal while the
  /// write waits gives the rest up. A file not written to keeps its old bytes.
  void flushQuietly();

 private:
  /// As many line ends as a buffer of lines of CR LF alone holds: a line put
  /// in place starts below the first block's end.
  static constexpr std::size_t MostLineEnds = (OutputBuffer::Block + OutputBuffer::Room) / 2;
  /// Room for the line ends of a short report; it grows with the buffered bytes.
  static constexpr std::size_t FirstLineEnds = 1024;

  /// Puts CR LF after the bytes of a line put up to end and notes where the
  /// line ends; true when the first block is full or the notes need more room.
  bool endBufferedLine(char* end) {
    std::memcpy(end, "\r\n", 2);
    bytes_.commitUpTo(end + 2);
    *nextLineEnd_++ = static_cast<std::uint32_t>(bytes_.size());
    return end + 2 >= lineEndsFull_;
  }
  /// Gives the notes of the line ends room for every line that the buffered
  /// bytes and the next line can end: each line takes two bytes or more.
  void fitLineEnds();
  void clear();
  /// Where the last whole line among the first end bytes of the file ends.
  std::uint64_t lineEndWithin(std::uint64_t end) const;
  /// The count bytes at the buffer's start have reached the file: the notes
  /// of the lines they end are dropped.
  void settleLineEnds(std::size_t count);
  /// Sends the first block of the buffer, which is full.
  void sendLineBlock();
  /// Cuts off the old bytes at the first write, unless the file is already empty.
  void cutOldBytes(Action action);
  /// Writes the bytes that the buffer starts with (its first block or all of
  /// it, or a long piece while it is empty) and drops the notes of the lines
  /// they end.
  void send(std::string_view bytes, Action action);
  /// Writes bytes whole, or stops the run: a failure, or a signal while a
  /// device or pipe makes the write wait.
  void writeOut(std::string_view bytes, Action action);
  HostError writeSome(std::string_view bytes, std::size_t* count);
  /// Closes the file after its write failed, with its whole lines only, and
  /// stops with the matching code.
  [[noreturn]] void abandon(HostError error, Action action);

  System& system_;
  OpenFile& file_;
  OutputBuffer bytes_;
  /// The ends of the buffered lines, as offsets in bytes, in order, up to nextLineEnd_.
  std::unique_ptr<std::uint32_t[]> lineEnds_{new std::uint32_t[FirstLineEnds]};
  std::uint32_t* nextLineEnd_ = lineEnds_.get();
  std::size_t lineEndsRoom_ = FirstLineEnds;
  /// Where the buffered bytes reach the end of the first block, or the most
  /// that the notes' room can hold the line ends of.
  const char* lineEndsFull_ = nullptr;
  bool emptyPending_ = true;
  std::uint64_t written_ = 0;         // bytes that reached the file
  std::uint64_t bufferStart_ = 0;     // where the first buffered byte goes in the file
  std::uint64_t writtenLineEnd_ = 0;  // where the last whole line before bufferStart_ ends
  bool stuck_ = false;                // a write was given up: nothing more goes to the file
  bool givingUp_ = false;
  bool closingQuietly_ = false;
};

}  // namespace tavrik
