// FileTable: the open files of a run, known by channel numbers 1 to 255; the
// open policy, and the host's errors named as error codes. A file stays open
// until closeFile, closeAllFiles or closeAllFilesQuietly closes it: each end
// of a run closes its files itself, and dropping the table closes nothing.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "base/errors/errors.h"
#include "base/files/open_file.h"
#include "base/host/system.h"

namespace tavrik {

class LineDecoder;
class PathWalk;
class ReportWriter;

class FileTable {
 public:
  explicit FileTable(System& system);
  ~FileTable();
  FileTable(const FileTable&) = delete;
  FileTable& operator=(const FileTable&) = delete;

  /// Lowest channel from 1 upward that no open file uses; when none is
  /// left, opening subject fails.
  int nextFreeChannel(Subject subject);
  /// Opens an existing file for reading; shared opens deny nobody. Every
  /// failure on the channel names subject.
  void openForReading(std::string_view name, int channel, bool shared, Subject subject);
  /// Opens a file for writing; its old bytes are cut off at the first flush
  /// or at the close (closeFile, closeAllFiles).
  void openForWriting(std::string_view name, int channel, Subject subject);
  /// The lines of the file open for reading under channel; valid while it is open.
  LineDecoder& readerOf(int channel);
  /// The writer of the file open for writing under channel; valid while it is open.
  ReportWriter& writerOf(int channel);

  /// Called before each open and before each read of a file that may wait
  /// for its bytes (a FIFO, a terminal, a pipe), so that the output so far
  /// can be written out first.
  void setBeforeWaiting(std::function<void()> hook) { beforeWaiting_ = std::move(hook); }
  /// Flushes and closes; nothing happens when no file is open under the channel.
  void closeFile(int channel);
  void closeAllFiles();
  /// Closes every file on the way out of a failed run, flushing what can be
  /// flushed; failures are not reported. A report not written to is left as it was.
  void closeAllFilesQuietly();
  /// From now on a write that a pipe or device cannot take at once gives up
  /// that file: a signal ends the run.
  void giveUpWaitingWrites();

 private:
  struct Entry;

  /// The file open under channel; a file that a failed write closed is gone.
  Entry* fileAt(int channel);
  Entry& fileFor(int channel, Action action);
  /// Checks the channel and walks name; a file that someone else planted in a
  /// shared directory gives code 75.
  std::unique_ptr<PathWalk> prepareOpen(std::string_view name, int channel, Step step);
  /// True when an open file is the file at path (by name or by identity).
  bool clashes(const std::string& path, const FileInfo* info, bool withReaders) const;
  /// True when a report may not be opened on the file: it is open already or
  /// is a standard stream's.
  bool inUse(const std::string& path, const FileInfo* info);
  void adopt(int channel, int fd, std::string path, const FileInfo& info, bool writing,
             Subject subject);

  System& system_;
  std::array<std::unique_ptr<Entry>, 256> files_;
  std::function<void()> beforeWaiting_;
  bool givingUp_ = false;
};

}  // namespace tavrik
