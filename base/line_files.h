// LineFiles: the open files of a run, known by channel numbers 1 to 255,
// read and written as lines.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "base/errors.h"
#include "base/interrupts.h"
#include "base/line_scan.h"
#include "base/output_buffer.h"
#include "base/system.h"

namespace tavrik {

class LineFile;
class LineFiles;

/// The bytes of a file open for reading that are in memory and not yet
/// taken, from next to end; a NUL follows them, and NulStopRoom bytes from
/// it on may be read. The files may park next at that NUL, to have the
/// reader's next call go through them.
struct ReadCursor {
  const char* next = nullptr;
  const char* end = nullptr;
};

/// Reads the lines of one file open for reading. A line that lies whole in
/// memory and ends in CR LF is taken without a call while no signal waits;
/// every other one goes through the files, which act on the signal and read
/// the blocks. Valid while the file is open.
class LineReader {
 public:
  /// Takes the next line without its line end (valid until the next read of
  /// the files), or gives false when nothing is left to read: atEnd and
  /// readLine in one step.
  bool next(std::string_view& line);

 private:
  friend class LineFiles;
  LineReader(LineFiles& files, int channel, ReadCursor& cursor)
      : files_(&files), channel_(channel), cursor_(&cursor) {}

  LineFiles* files_;
  int channel_;
  ReadCursor* cursor_;
};

/// The bytes of a file open for writing on their way to it, and where the
/// lines among them end, so that a write that the disk takes only in part
/// leaves whole lines.
struct WriteBuffer {
  /// As many line ends as a buffer of lines of CR LF alone holds: a line
  /// put in place starts below the first block's end.
  static constexpr std::size_t MostLineEnds = (OutputBuffer::Block + OutputBuffer::Room) / 2;

  OutputBuffer bytes;
  /// The ends of the buffered lines, as offsets in bytes, in order, up to nextLineEnd.
  std::unique_ptr<std::uint32_t[]> lineEnds{new std::uint32_t[MostLineEnds]};
  std::uint32_t* nextLineEnd = lineEnds.get();

  /// Puts CR LF after the bytes of a line put up to end and notes where the
  /// line ends; true when the first block is full.
  bool endLine(char* end) {
    std::memcpy(end, "\r\n", 2);
    bytes.commit(static_cast<std::size_t>(end + 2 - bytes.end()));
    *nextLineEnd++ = static_cast<std::uint32_t>(bytes.size());
    return bytes.full();
  }
  void clear() {
    bytes.clear();
    nextLineEnd = lineEnds.get();
  }
};

/// Writes the lines of one file open for writing, each in one step: a line
/// put in place goes into the buffer without a call until a block is full.
/// Valid while the file is open; a default one writes nowhere.
class LineWriter {
 public:
  LineWriter() = default;
  /// Starts a line: acts on a waiting signal, then gives where up to
  /// LineFiles::LineRoom bytes of the line can be put.
  char* beginLine() {
    checkInterrupts();
    return buffer_->bytes.end();
  }
  /// Ends the line begun, whose bytes were put up to end, with CR LF.
  void endLine(char* end);

 private:
  friend class LineFiles;
  LineWriter(LineFiles& files, int channel, WriteBuffer& buffer)
      : files_(&files), channel_(channel), buffer_(&buffer) {}

  LineFiles* files_ = nullptr;
  int channel_ = 0;
  WriteBuffer* buffer_ = nullptr;
};

/// The longest line that readLine returns: a longer one stops the run with
/// "Out of string space" instead of taking ever more memory.
constexpr std::size_t MaxLineLength = std::size_t{64} << 20;

class LineFiles {
 public:
  explicit LineFiles(System& system);
  ~LineFiles();
  LineFiles(const LineFiles&) = delete;
  LineFiles& operator=(const LineFiles&) = delete;

  /// Lowest channel from 1 upward that no open file uses; when none is
  /// left, opening subject fails.
  int nextFreeChannel(Subject subject) const;
  /// Opens an existing file for reading; shared opens deny nobody. Every
  /// failure on the channel names subject.
  void openForReading(std::string_view name, int channel, bool shared, Subject subject);
  /// Opens a file for writing; its old bytes are cut off at the first flush
  /// or at the close.
  void openForWriting(std::string_view name, int channel, Subject subject);
  /// True when nothing is left to read; a Ctrl-Z ends the file.
  bool atEnd(int channel);
  /// The next line without its line end; valid until the next call on this object.
  std::string_view readLine(int channel);
  /// atEnd and, when it is false, readLine into line, in one call; gives !atEnd.
  bool readNextLine(int channel, std::string_view& line);
  /// A reader of the lines of the file open for reading under channel.
  LineReader readerOf(int channel);
  /// A writer of the lines of the file open for writing under channel.
  LineWriter writerOf(int channel);
  void writeText(int channel, std::string_view text);
  /// Writes the text and CR LF.
  void writeLine(int channel, std::string_view text);

  /// Bytes of a line that LineWriter::beginLine always has room for.
  static constexpr std::size_t LineRoom = 2048;
  // A line written in pieces. It is one step: a signal takes effect at
  // beginLine, never inside the line.
  /// Starts a line of the file under channel.
  void beginLine(int channel);
  void putInLine(std::string_view bytes);
  /// Ends the line begun with CR LF.
  void endLine();

  /// Called before each open and before each read of a file that may wait
  /// for its bytes (a FIFO, a terminal, a pipe), so that the output so far
  /// can be written out first.
  void setBeforeWaiting(std::function<void()> hook) { beforeWaiting_ = std::move(hook); }
  /// Flushes and closes; nothing happens when no file is open under the channel.
  void closeFile(int channel);
  void closeAllFiles();
  /// Closes every file on the way out of a failed run, flushing what can be
  /// flushed; failures are not reported.
  void closeAllFilesQuietly();
  /// From now on a write that a pipe or device cannot take at once gives up
  /// that file: a signal ends the run.
  void giveUpWaitingWrites() { givingUp_ = true; }

 private:
  LineFile* fileAt(int channel) const;
  LineFile& fileFor(int channel, Action action);
  std::string prepareOpen(std::string_view name, int channel, Step step);
  /// True when an open file is the file at path (by name or by identity).
  bool clashes(const std::string& path, const FileInfo* info, bool withReaders) const;
  /// True when info is the file of standard output or standard error and
  /// that file keeps what is written to it (not a character device such as
  /// /dev/null or a terminal): console text would land in the report.
  bool isStandardStream(const FileInfo& info);
  /// True when a report may not be opened on the file: it is open already or
  /// is a standard stream's.
  bool inUse(const std::string& path, const FileInfo* info);
  void adopt(int channel, int fd, std::string path, const FileInfo& info, bool writing,
             Subject subject);
  /// The file open for reading under channel; ifWriting for one open for writing.
  LineFile& fileToRead(int channel, ErrorCode ifWriting);
  bool refill(LineFile& file);
  bool haveByte(LineFile& file);
  bool atEndOf(LineFile& file);
  /// The next line of a file that is not at its end.
  std::string_view takeLine(LineFile& file);
  void takeByteAfterCarriageReturn(LineFile& file);
  std::string_view gatherLine(LineFile& file);
  /// Adds bytes to the line being gathered; code 14 past MaxLineLength.
  void addToLine(LineFile& file, const char* bytes, std::size_t count);
  friend class LineWriter;
  LineFile& fileToWrite(int channel);
  /// Sends the first block of the buffer of the file under channel, which is full.
  void sendLineBlock(int channel);
  /// Cuts off the old bytes at the first write, unless the file is already empty.
  void cutOldBytes(int channel, LineFile& file, Action action);
  /// Writes what waits; a failure names action (a write, or the close).
  void flush(int channel, LineFile& file, Action action);
  /// Writes the bytes that the buffer starts with (its first block or all of
  /// it, or a long piece while it is empty) and drops the notes of the lines
  /// they end.
  void send(int channel, LineFile& file, std::string_view bytes, Action action);
  /// Writes bytes whole, or stops the run: a failure, or a signal while a
  /// device or pipe makes the write wait.
  void writeOut(int channel, LineFile& file, std::string_view bytes, Action action);
  long writeSome(const LineFile& file, std::string_view bytes);
  /// Closes a file whose write failed, with its whole lines only, and stops
  /// with the matching code.
  [[noreturn]] void abandon(int channel, int error, Action action);

  System& system_;
  std::array<std::unique_ptr<LineFile>, 256> files_;
  std::function<void()> beforeWaiting_;
  bool givingUp_ = false;
  bool closingQuietly_ = false;
  // The line begun last in pieces.
  LineFile* lineFile_ = nullptr;
  int lineChannel_ = 0;
};

inline bool LineReader::next(std::string_view& line) {
  const char* start = cursor_->next;
  const char* control = findLineControlBeforeNul(start);
  if (control[0] == '\r' && control[1] == '\n' && !interruptPending()) [[likely]] {
    line = std::string_view(start, static_cast<std::size_t>(control - start));
    cursor_->next = control + 2;
    return true;
  }
  return files_->readNextLine(channel_, line);
}

inline void LineWriter::endLine(char* end) {
  if (buffer_->endLine(end)) [[unlikely]] files_->sendLineBlock(channel_);
}

}  // namespace tavrik
