#include "base/files/file_table.h"

#include "base/errors/interrupts.h"
#include "base/files/line_decoder.h"
#include "base/files/report_writer.h"
#include "base/host/stream_files.h"
#include "base/paths/names.h"
#include "base/paths/path_walk.h"

namespace tavrik {
namespace {

ErrorCode codeForOpenToRead(HostError error) {
  switch (error) {
    case HostError::NotFound: return ErrorCode::FileNotFound;
    case HostError::NotDirectory: return ErrorCode::PathNotFound;
    case HostError::TooManyFiles: return ErrorCode::TooManyFiles;
    case HostError::Locked: return ErrorCode::PermissionDenied;  // another program's sharing mode or lock
    case HostError::AccessDenied: case HostError::IsDirectory: case HostError::SymbolicLink:
      return ErrorCode::PathFileAccessError;  // a link planted since the look included
    case HostError::IoError: return ErrorCode::DeviceIoError;
    case HostError::NameTooLong: return ErrorCode::BadFileName;
    default: return ErrorCode::FileNotFound;
  }
}

ErrorCode codeForOpenToWrite(HostError error) {
  switch (error) {
    case HostError::NotFound: case HostError::NotDirectory: return ErrorCode::PathNotFound;
    case HostError::TooManyFiles: case HostError::NoSpace: return ErrorCode::TooManyFiles;
    case HostError::ReadOnly: case HostError::Locked: return ErrorCode::PermissionDenied;
    case HostError::IoError: return ErrorCode::DeviceIoError;
    case HostError::NameTooLong: return ErrorCode::BadFileName;
    default: return ErrorCode::PathFileAccessError;
  }
}

/// How many times a report is looked for again when a name appeared between
/// the look and the open.
constexpr int OpenAttempts = 3;

/// Opens the walked name until the open is not interrupted by a signal that
/// is not ours; one of ours ends the run here (a FIFO's open waits for its
/// other end). Only a FIFO or device that the look found may make it wait.
HostError openUninterrupted(PathWalk& walk, OpenMode mode, int* fd) {
  bool mayWait = walk.exists() && !walk.look().regular;
  for (;;) {
    HostError error = walk.open(mode, mayWait, fd);
    if (error != HostError::Interrupted) return error;
    checkInterrupts();
  }
}

/// In a directory where anyone may plant a name, only a file of the user or
/// of the directory's owner is used, and no regular file with a second name:
/// it may be a link to someone's file.
bool plantedByOthers(System& system, const PathWalk& walk) {
  if (!walk.exists() || !walk.shared()) return false;
  const FileInfo& file = walk.look();
  bool trusted = file.owner == system.userId() || file.owner == walk.directoryInfo().owner;
  return !trusted || (file.regular && file.links > 1);
}

bool sameIdentity(const FileInfo& a, const FileInfo& b) {
  return a.device == b.device && a.inode == b.inode;
}

/// The blocks of a file open for reading, read through the host.
class FileSource final : public LineSource {
 public:
  FileSource(System& system, const OpenFile& file, const std::function<void()>& beforeWaiting)
      : system_(system), file_(file), beforeWaiting_(beforeWaiting) {}

  std::size_t read(char* bytes, std::size_t size) override {
    for (;;) {
      checkInterrupts();  // at every block, so that a line that never ends cannot hold a signal off
      if (beforeWaiting_ && !file_.identity.regular) beforeWaiting_();
      std::size_t count = 0;
      HostError error = system_.read(file_.fd, bytes, size, &count);
      if (error == HostError::None) return count;
      if (error != HostError::Interrupted) file_.failTransfer(error, Action::Read);
    }
  }
  void lineTooLong() override { file_.fail(ErrorCode::OutOfStringSpace, Action::Read); }

 private:
  System& system_;
  const OpenFile& file_;
  const std::function<void()>& beforeWaiting_;
};

}  // namespace

struct FileTable::Entry : OpenFile {
  bool writing = false;
  std::unique_ptr<FileSource> source;
  std::unique_ptr<LineDecoder> decoder;
  std::unique_ptr<ReportWriter> writer;

  bool sameFile(const std::string& name, const FileInfo* info) const {
    return name == fullName || (info != nullptr && sameIdentity(*info, identity));
  }
};

FileTable::FileTable(System& system) : system_(system) {}

FileTable::~FileTable() = default;

FileTable::Entry* FileTable::fileAt(int channel) {
  if (channel < 1 || channel > 255) return nullptr;
  std::unique_ptr<Entry>& file = files_[static_cast<std::size_t>(channel)];
  if (file && file->fd < 0) file.reset();
  return file.get();
}

int FileTable::nextFreeChannel(Subject subject) {
  for (int channel = 1; channel <= 255; ++channel) {
    if (fileAt(channel) == nullptr) return channel;
  }
  fail(ErrorCode::TooManyFiles, {subject, Action::Open});
}

std::unique_ptr<PathWalk> FileTable::prepareOpen(std::string_view name, int channel, Step step) {
  checkInterrupts();
  if (channel < 1 || channel > 255 || name.empty()) fail(ErrorCode::BadFileNameOrNumber, step);
  if (fileAt(channel) != nullptr) fail(ErrorCode::FileAlreadyOpen, step);
  if (beforeWaiting_) beforeWaiting_();  // the open of a FIFO waits for its other end
  auto walk = walkName(system_, name, step);
  if (plantedByOthers(system_, *walk)) fail(ErrorCode::PathFileAccessError, step, walk->entryPath());
  return walk;
}

bool FileTable::clashes(const std::string& path, const FileInfo* info, bool withReaders) const {
  for (const auto& file : files_) {
    if (file && file->fd >= 0 && (withReaders || file->writing) && file->sameFile(path, info)) {
      return true;
    }
  }
  return false;
}

void FileTable::adopt(int channel, int fd, std::string path, const FileInfo& info, bool writing,
                      Subject subject) {
  auto file = std::make_unique<Entry>();
  file->fd = fd;
  file->writing = writing;
  file->subject = subject;
  file->fullName = std::move(path);
  file->identity = info;
  if (writing) {
    file->writer = std::make_unique<ReportWriter>(system_, *file);
    if (givingUp_) file->writer->giveUpWaitingWrites();
  } else {
    file->source = std::make_unique<FileSource>(system_, *file, beforeWaiting_);
    file->decoder = std::make_unique<LineDecoder>(*file->source,
                                                  info.regular ? info.size : LineDecoder::Block);
  }
  files_[static_cast<std::size_t>(channel)] = std::move(file);
}

void FileTable::openForReading(std::string_view name, int channel, bool /*shared*/,
                               Subject subject) {
  // No open denies others access: the host has no sharing modes.
  Step step{subject, Action::Open};
  std::unique_ptr<PathWalk> walk = prepareOpen(name, channel, step);
  std::string path = walk->entryPath();
  if (clashes(path, walk->exists() ? &walk->look() : nullptr, false)) {
    fail(ErrorCode::FileAlreadyOpen, step, path);
  }
  int fd = -1;
  if (HostError error = openUninterrupted(*walk, OpenMode::Read, &fd); error != HostError::None) {
    fail(codeForOpenToRead(error), step, path);
  }
  FileInfo info;
  bool checked = system_.statDescriptor(fd, &info) == HostError::None;
  if (!checked || info.directory || !sameIdentity(info, walk->look()) ||
      clashes(path, &info, false)) {
    system_.close(fd);
    bool clash = checked && !info.directory && sameIdentity(info, walk->look());
    fail(clash ? ErrorCode::FileAlreadyOpen : ErrorCode::PathFileAccessError, step, path);
  }
  adopt(channel, fd, std::move(path), info, false, subject);
}

bool FileTable::inUse(const std::string& path, const FileInfo* info) {
  return clashes(path, info, true) || (info != nullptr && takesConsoleText(system_, *info));
}

void FileTable::openForWriting(std::string_view name, int channel, Subject subject) {
  Step step{subject, Action::Open};
  for (int attempt = 0; attempt < OpenAttempts; ++attempt) {
    std::unique_ptr<PathWalk> walk = prepareOpen(name, channel, step);
    std::string path = walk->entryPath();
    if (inUse(path, walk->exists() ? &walk->look() : nullptr)) {
      fail(ErrorCode::FileAlreadyOpen, step, path);
    }
    int fd = -1;
    OpenMode mode = walk->exists() ? OpenMode::Write : OpenMode::Create;
    HostError error = openUninterrupted(*walk, mode, &fd);
    if (error == HostError::Exists && mode == OpenMode::Create) continue;  // a name came meanwhile
    if (error != HostError::None) fail(codeForOpenToWrite(error), step, path);
    // Through the descriptor: the file opened must be the one looked at, and
    // a link made meanwhile must not empty an open file.
    FileInfo info;
    bool checked = system_.statDescriptor(fd, &info) == HostError::None;
    bool swapped = !checked || (walk->exists() && !sameIdentity(info, walk->look())) ||
                   (walk->shared() && info.regular && info.links > 1);
    if (swapped || inUse(path, &info)) {
      system_.close(fd);
      fail(swapped ? ErrorCode::PathFileAccessError : ErrorCode::FileAlreadyOpen, step, path);
    }
    adopt(channel, fd, std::move(path), info, true, subject);
    return;
  }
  fail(ErrorCode::PathFileAccessError, step);
}

FileTable::Entry& FileTable::fileFor(int channel, Action action) {
  checkInterrupts();
  Entry* file = fileAt(channel);
  if (file == nullptr) fail(ErrorCode::BadFileNameOrNumber, {Subject::None, action});
  return *file;
}

LineDecoder& FileTable::readerOf(int channel) {
  Entry& file = fileFor(channel, Action::Read);
  if (file.writing) file.fail(ErrorCode::BadFileMode, Action::Read);
  return *file.decoder;
}

ReportWriter& FileTable::writerOf(int channel) {
  Entry& file = fileFor(channel, Action::Write);
  if (!file.writing) file.fail(ErrorCode::BadFileMode, Action::Write);
  return *file.writer;
}

void FileTable::closeFile(int channel) {
  checkInterrupts();
  Entry* file = fileAt(channel);
  if (file == nullptr) return;
  if (file->writing) file->writer->flush(Action::Close);
  std::unique_ptr<Entry> closing = std::move(files_[static_cast<std::size_t>(channel)]);
  if (closing->fd < 0) return;  // a failed write has closed it
  if (HostError error = system_.close(closing->fd);
      error != HostError::None && error != HostError::Interrupted) {
    closing->failTransfer(error, Action::Close);
  }
}

void FileTable::closeAllFiles() {
  for (int channel = 1; channel <= 255; ++channel) closeFile(channel);
}

void FileTable::closeAllFilesQuietly() {
  for (int channel = 1; channel <= 255; ++channel) {
    Entry* file = fileAt(channel);
    if (file == nullptr) continue;
    try {
      if (file->writing) file->writer->flushQuietly();
    } catch (const RunError&) {
      files_[static_cast<std::size_t>(channel)].reset();  // the failing write has closed the file
      continue;
    }
    system_.close(file->fd);
    files_[static_cast<std::size_t>(channel)].reset();
  }
}

void FileTable::giveUpWaitingWrites() {
  givingUp_ = true;
  for (const auto& file : files_) {
    if (file && file->writer) file->writer->giveUpWaitingWrites();
  }
}

}  // namespace tavrik
