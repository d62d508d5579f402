// LineFiles: the open files of a run, known by channel numbers 1 to 255,
// read and written as lines.
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "base/errors.h"
#include "base/system.h"

namespace tavrik {

class LineFile;

/// The longest line that readLine returns: a longer one stops the run with
/// "Out of string space" instead of taking ever more memory.
constexpr std::size_t MaxLineLength = std::size_t{64} << 20;

class LineFiles {
 public:
  explicit LineFiles(System& system);
  ~LineFiles();
  LineFiles(const LineFiles&) = delete;
  LineFiles& operator=(const LineFiles&) = delete;

  /// Lowest channel from 1 upward that no open file uses.
  int nextFreeChannel(const Where& where = Where::current()) const;
  /// Opens an existing file for reading; shared opens deny nobody.
  void openForReading(std::string_view name, int channel, bool shared,
                      const Where& where = Where::current());
  /// Opens a file for writing; its old bytes are cut off at the first flush
  /// or at the close.
  void openForWriting(std::string_view name, int channel, const Where& where = Where::current());
  /// True when nothing is left to read; a Ctrl-Z ends the file.
  bool atEnd(int channel, const Where& where = Where::current());
  /// The next line without its line end; valid until the next call on this object.
  std::string_view readLine(int channel, const Where& where = Where::current());
  void writeText(int channel, std::string_view text, const Where& where = Where::current());
  /// Writes the text and CR LF.
  void writeLine(int channel, std::string_view text, const Where& where = Where::current());
  /// Flushes and closes; nothing happens when no file is open under the channel.
  void closeFile(int channel, const Where& where = Where::current());
  void closeAllFiles(const Where& where = Where::current());
  /// Closes every file on the way out of a failed run, flushing what can be
  /// flushed; failures are not reported.
  void closeAllFilesQuietly();

 private:
  LineFile* fileAt(int channel) const;
  LineFile& fileFor(int channel, const Where& where);
  std::string prepareOpen(std::string_view name, int channel, const Where& where);
  /// True when an open file is the file at path (by name or by identity).
  bool clashes(const std::string& path, const FileInfo* info, bool withReaders) const;
  void adopt(int channel, int fd, std::string path, const FileInfo& info, bool writing);
  bool refill(LineFile& file, const Where& where);
  bool haveByte(LineFile& file, const Where& where);
  void takeByteAfterCarriageReturn(LineFile& file, const Where& where);
  std::string_view readLineSlowly(LineFile& file, const Where& where);
  /// Adds bytes to the line being gathered; code 14 past MaxLineLength.
  void addToLine(LineFile& file, const char* bytes, std::size_t count, const Where& where);
  LineFile& fileToWrite(int channel, const Where& where);
  /// Adds text to what waits to be written, flushing first when it does not fit.
  void bufferText(int channel, LineFile& file, std::string_view text, const Where& where);
  void flush(int channel, LineFile& file, const Where& where);
  void writeOut(int channel, LineFile& file, std::string_view bytes, const Where& where);
  /// Closes a file whose write failed and stops with the matching code.
  [[noreturn]] void abandon(int channel, int error, const Where& where);

  System& system_;
  std::array<std::unique_ptr<LineFile>, 256> files_;
};

}  // namespace tavrik
