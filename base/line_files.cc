#include "base/line_files.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "base/interrupts.h"
#include "base/line_scan.h"
#include "base/names.h"
#include "base/write_target.h"

namespace tavrik {

constexpr std::size_t ReadBlock = 128 * 1024;
static_assert(LineFiles::LineRoom + 2 <= OutputBuffer::Room, "a line put in place and its CR LF fit");
/// A line that has to be gathered and grows past this is given back after use.
constexpr std::size_t KeptLineCapacity = 1024 * 1024;
constexpr char CarriageReturn = '\r';
constexpr char LineFeed = '\n';
constexpr char CtrlZ = '\x1A';

class LineFile {
 public:
  int fd = -1;
  bool writing = false;
  Subject subject = Subject::None;
  std::string fullName;
  FileInfo identity;
  // Reading.
  bool endFlag = false;
  std::unique_ptr<char[]> block;
  ReadCursor cursor;
  /// Where the cursor stands while it is parked at the NUL behind the block.
  const char* parkedAt = nullptr;
  std::string line;
  // Writing.
  bool emptyPending = false;
  std::unique_ptr<WriteBuffer> out;
  std::uint64_t written = 0;           // bytes that reached the file
  std::uint64_t bufferStart = 0;       // where the first buffered byte goes in the file
  std::uint64_t writtenLineEnd = 0;    // where the last whole line before bufferStart ends
  bool stuck = false;                  // a write was given up: nothing more goes to the file

  /// Where the last whole line among the first end bytes of the file ends.
  std::uint64_t lineEndWithin(std::uint64_t end) const {
    const std::uint32_t* first = out->lineEnds.get();
    const std::uint32_t* last = out->nextLineEnd;
    const std::uint32_t* after = std::upper_bound(first, last, end - bufferStart);
    return after == first ? writtenLineEnd : bufferStart + after[-1];
  }

  /// The count bytes at the buffer's start have reached the file: the buffer
  /// now starts after them, and the notes of the lines they end are dropped.
  void settleLineEnds(std::size_t count) {
    writtenLineEnd = lineEndWithin(bufferStart + count);
    bufferStart += count;
    std::uint32_t* kept = out->lineEnds.get();
    for (const std::uint32_t* note = std::upper_bound(kept, out->nextLineEnd, count);
         note != out->nextLineEnd; ++note) {
      *kept++ = static_cast<std::uint32_t>(*note - count);
    }
    out->nextLineEnd = kept;
  }

  /// Puts the bytes that a read has brought in the block behind the cursor.
  void fillBlock(std::size_t count) {
    block[count] = '\0';
    cursor = {block.get(), block.get() + count};
  }

  /// Sends the next read through the files: a reader finds the cursor at a NUL.
  void park() {
    parkedAt = cursor.next;
    cursor.next = cursor.end;
  }

  void unpark() {
    if (parkedAt == nullptr) return;
    cursor.next = parkedAt;
    parkedAt = nullptr;
  }

  /// Sets the end flag; nothing more is taken from the block.
  void markEnd() {
    endFlag = true;
    cursor.next = cursor.end;
  }

  bool sameFile(const std::string& name, const FileInfo* info) const {
    if (name == fullName) return true;
    return info != nullptr && info->device == identity.device && info->inode == identity.inode;
  }
};

namespace {

/// Stops the run for a step on file, out of the way of the steps that succeed.
[[noreturn]] void failOn(const LineFile& file, ErrorCode code, Action action) {
  fail(code, {file.subject, action}, file.fullName);
}

ErrorCode codeForOpenToRead(int error, bool directoryExists) {
  switch (error) {
    case ENOENT: return directoryExists ? ErrorCode::FileNotFound : ErrorCode::PathNotFound;
    case ENOTDIR: return ErrorCode::PathNotFound;
    case EMFILE: case ENFILE: return ErrorCode::TooManyFiles;
    case EBUSY: return ErrorCode::PermissionDenied;  // another program's sharing mode or lock
    case EACCES: case EPERM: case EISDIR: return ErrorCode::PathFileAccessError;
    case EIO: return ErrorCode::DeviceIoError;
    case ENAMETOOLONG: case ELOOP: return ErrorCode::BadFileName;
    default: return ErrorCode::FileNotFound;
  }
}

ErrorCode codeForOpenToWrite(int error) {
  switch (error) {
    case ENOENT: case ENOTDIR: return ErrorCode::PathNotFound;
    case EMFILE: case ENFILE: case ENOSPC: case QuotaExceeded: return ErrorCode::TooManyFiles;
    case EROFS: case ETXTBSY: case EBUSY: return ErrorCode::PermissionDenied;
    case EIO: return ErrorCode::DeviceIoError;
    case ENAMETOOLONG: case ELOOP: return ErrorCode::BadFileName;
    default: return ErrorCode::PathFileAccessError;
  }
}

ErrorCode codeForTransfer(int error) {
  switch (error) {
    case ENOSPC: case QuotaExceeded: case EFBIG: return ErrorCode::DiskFull;
    case EROFS: case EBUSY: return ErrorCode::PermissionDenied;
    case EACCES: case EPERM: case EISDIR: case EBADF: return ErrorCode::PathFileAccessError;
    default: return ErrorCode::DeviceIoError;
  }
}

/// How many times a report is looked for again when a name appeared between
/// the look and the open.
constexpr int OpenAttempts = 3;

/// Calls open until it is not interrupted by a signal that is not ours; one
/// of ours ends the run here (a FIFO's open waits for its other end).
template <typename Open>
int openUninterrupted(Open open) {
  for (;;) {
    int fd = open();
    if (fd != -EINTR) return fd;
    checkInterrupts();
  }
}

bool sameIdentity(const FileInfo& a, const FileInfo& b) {
  return a.device == b.device && a.inode == b.inode;
}

std::string parentOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
}

}  // namespace

LineFiles::LineFiles(System& system) : system_(system) {}

LineFiles::~LineFiles() { closeAllFilesQuietly(); }

LineFile* LineFiles::fileAt(int channel) const {
  if (channel < 1 || channel > 255) return nullptr;
  return files_[static_cast<std::size_t>(channel)].get();
}

int LineFiles::nextFreeChannel(Subject subject) const {
  for (int channel = 1; channel <= 255; ++channel) {
    if (fileAt(channel) == nullptr) return channel;
  }
  fail(ErrorCode::TooManyFiles, {subject, Action::Open});
}

std::string LineFiles::prepareOpen(std::string_view name, int channel, Step step) {
  checkInterrupts();
  if (channel < 1 || channel > 255 || name.empty()) fail(ErrorCode::BadFileNameOrNumber, step);
  if (fileAt(channel) != nullptr) fail(ErrorCode::FileAlreadyOpen, step);
  if (beforeWaiting_) beforeWaiting_();  // the open of a FIFO waits for its other end
  return completeName(system_, upperCase(name), step);
}

bool LineFiles::clashes(const std::string& path, const FileInfo* info, bool withReaders) const {
  for (const auto& file : files_) {
    if (file && (withReaders || file->writing) && file->sameFile(path, info)) return true;
  }
  return false;
}

void LineFiles::adopt(int channel, int fd, std::string path, const FileInfo& info, bool writing,
                      Subject subject) {
  auto file = std::make_unique<LineFile>();
  file->fd = fd;
  file->writing = writing;
  file->subject = subject;
  file->fullName = std::move(path);
  file->identity = info;
  if (writing) {
    file->emptyPending = true;
    file->out = std::make_unique<WriteBuffer>();
  } else {
    file->block = std::make_unique<char[]>(ReadBlock + NulStopRoom);
    file->fillBlock(0);
  }
  files_[static_cast<std::size_t>(channel)] = std::move(file);
}

void LineFiles::openForReading(std::string_view name, int channel, bool /*shared*/,
                               Subject subject) {
  // No open denies others access: the host has no sharing modes.
  Step step{subject, Action::Open};
  std::string path = prepareOpen(name, channel, step);
  FileInfo info;
  bool exists = system_.statPath(path, &info) == 0;
  if (clashes(path, exists ? &info : nullptr, false)) fail(ErrorCode::FileAlreadyOpen, step, path);
  int fd = openUninterrupted([&] { return system_.openForReading(path); });
  if (fd < 0) {
    FileInfo parent;
    bool directoryExists = system_.statPath(parentOf(path), &parent) == 0 && parent.directory;
    fail(codeForOpenToRead(-fd, directoryExists), step, path);
  }
  if (system_.statDescriptor(fd, &info) != 0 || info.directory || clashes(path, &info, false)) {
    system_.close(fd);
    fail(info.directory ? ErrorCode::PathFileAccessError : ErrorCode::FileAlreadyOpen, step, path);
  }
  adopt(channel, fd, std::move(path), info, false, subject);
}

bool LineFiles::isStandardStream(const FileInfo& info) {
  for (int fd : {1, 2}) {
    FileInfo stream;
    if (system_.statDescriptor(fd, &stream) != 0 || stream.characterDevice) continue;
    // A stream that the host cannot tell apart (a pipe on some hosts) has no identity.
    bool known = stream.device != 0 || stream.inode != 0;
    if (known && sameIdentity(stream, info)) return true;
  }
  return false;
}

bool LineFiles::inUse(const std::string& path, const FileInfo* info) {
  return clashes(path, info, true) || (info != nullptr && isStandardStream(*info));
}

void LineFiles::openForWriting(std::string_view name, int channel, Subject subject) {
  Step step{subject, Action::Open};
  std::string path = prepareOpen(name, channel, step);
  for (int attempt = 0; attempt < OpenAttempts; ++attempt) {
    WriteTarget target = findWriteTarget(system_, path, step);
    FileInfo info;
    bool exists = system_.statPath(path, &info) == 0;
    if (inUse(path, exists ? &info : nullptr)) fail(ErrorCode::FileAlreadyOpen, step, path);
    int fd = openUninterrupted([&] {
      return target.exists ? system_.openForWriting(target.path)
                           : system_.createForWriting(target.path);
    });
    if (fd == -EEXIST && !target.exists) continue;  // a name came meanwhile: look at it
    if (fd < 0) fail(codeForOpenToWrite(-fd), step, path);
    // Through the descriptor: the file opened must be the one looked at, and
    // a link made meanwhile must not empty an open file.
    bool checked = system_.statDescriptor(fd, &info) == 0;
    if (!checked || (target.exists && !sameIdentity(info, target.identity)) ||
        inUse(path, &info)) {
      system_.close(fd);
      fail(checked && inUse(path, &info) ? ErrorCode::FileAlreadyOpen
                                         : ErrorCode::PathFileAccessError,
           step, path);
    }
    adopt(channel, fd, std::move(path), info, true, subject);
    return;
  }
  fail(ErrorCode::PathFileAccessError, step, path);
}

LineFile& LineFiles::fileFor(int channel, Action action) {
  checkInterrupts();
  LineFile* file = fileAt(channel);
  if (file == nullptr) fail(ErrorCode::BadFileNameOrNumber, {Subject::None, action});
  return *file;
}

LineFile& LineFiles::fileToRead(int channel, ErrorCode ifWriting) {
  LineFile& file = fileFor(channel, Action::Read);
  if (file.writing) failOn(file, ifWriting, Action::Read);
  file.unpark();
  return file;
}

bool LineFiles::refill(LineFile& file) {
  file.fillBlock(0);
  for (;;) {
    checkInterrupts();  // at every block, so that a line that never ends cannot hold a signal off
    if (beforeWaiting_ && !file.identity.regular) beforeWaiting_();
    long n = system_.read(file.fd, file.block.get(), ReadBlock);
    if (n >= 0) {
      file.fillBlock(static_cast<std::size_t>(n));
      return n > 0;
    }
    if (n != -EINTR) {
      failOn(file, codeForTransfer(static_cast<int>(-n)), Action::Read);
    }
  }
}

/// True when a byte is there to look at; reads the next block when needed.
bool LineFiles::haveByte(LineFile& file) {
  return file.cursor.next < file.cursor.end || refill(file);
}

bool LineFiles::atEndOf(LineFile& file) {
  if (!file.endFlag && (!haveByte(file) || *file.cursor.next == CtrlZ)) file.markEnd();
  return file.endFlag;
}

bool LineFiles::atEnd(int channel) { return atEndOf(fileToRead(channel, ErrorCode::BadFileMode)); }

std::string_view LineFiles::readLine(int channel) {
  LineFile& file = fileToRead(channel, ErrorCode::InputPastEndOfFile);
  if (file.endFlag || !haveByte(file) || *file.cursor.next == CtrlZ) {
    failOn(file, ErrorCode::InputPastEndOfFile, Action::Read);
  }
  return takeLine(file);
}

bool LineFiles::readNextLine(int channel, std::string_view& line) {
  LineFile& file = fileToRead(channel, ErrorCode::BadFileMode);
  if (atEndOf(file)) return false;
  line = takeLine(file);
  return true;
}

LineReader LineFiles::readerOf(int channel) {
  return {*this, channel, fileToRead(channel, ErrorCode::BadFileMode).cursor};
}

std::string_view LineFiles::takeLine(LineFile& file) {
  // The last line is done with: a huge one holds no memory while the run goes on.
  if (file.line.capacity() > KeptLineCapacity) std::string().swap(file.line);
  // The usual line lies whole in the block and ends in a CR with its next byte there too.
  const char* start = file.cursor.next;
  const char* special = findLineControlBeforeNul(start);
  if (special + 1 < file.cursor.end && *special == CarriageReturn) {
    std::string_view line(start, static_cast<std::size_t>(special - start));
    file.cursor.next = special + 1;
    takeByteAfterCarriageReturn(file);
    return line;
  }
  std::string_view line = gatherLine(file);
  if (file.line.capacity() > KeptLineCapacity) file.park();  // to be let go at the next read
  return line;
}

void LineFiles::takeByteAfterCarriageReturn(LineFile& file) {
  if (!haveByte(file)) {
    file.markEnd();  // nothing is read after the end, even if the file grows
    return;
  }
  char next = *file.cursor.next;
  if (next == LineFeed) {
    ++file.cursor.next;
  } else if (next == CtrlZ) {
    file.markEnd();
  }
}

std::string_view LineFiles::gatherLine(LineFile& file) {
  file.line.clear();
  bool afterLineFeed = false;
  for (;;) {
    if (!haveByte(file)) {
      file.markEnd();
      return file.line;
    }
    const char* start = file.cursor.next;
    const char* special = findLineControlBeforeNul(start);
    if (special != start) afterLineFeed = false;
    addToLine(file, start, static_cast<std::size_t>(special - start));
    file.cursor.next = special;
    if (special == file.cursor.end) continue;  // the NUL behind the block
    ++file.cursor.next;
    switch (*special) {
      case CtrlZ:
        file.markEnd();
        return file.line;
      case CarriageReturn:
        if (!afterLineFeed) {
          takeByteAfterCarriageReturn(file);
          return file.line;
        }
        addToLine(file, special, 1);  // a CR directly after an LF stays in the line
        afterLineFeed = false;
        break;
      case LineFeed:
        addToLine(file, special, 1);
        afterLineFeed = true;
        break;
      default:  // NUL is dropped
        break;
    }
  }
}

void LineFiles::addToLine(LineFile& file, const char* bytes, std::size_t count) {
  if (count > MaxLineLength - file.line.size()) {
    failOn(file, ErrorCode::OutOfStringSpace, Action::Read);
  }
  file.line.append(bytes, count);
}

LineFile& LineFiles::fileToWrite(int channel) {
  LineFile& file = fileFor(channel, Action::Write);
  if (!file.writing) failOn(file, ErrorCode::BadFileMode, Action::Write);
  return file;
}

void LineFiles::writeText(int channel, std::string_view text) {
  LineFile& file = fileToWrite(channel);
  file.out->bytes.append(text,
                         [&](std::string_view block) { send(channel, file, block, Action::Write); });
}

void LineFiles::writeLine(int channel, std::string_view text) {
  // The line end belongs to the same step: a signal never leaves a line without it.
  beginLine(channel);
  putInLine(text);
  endLine();
}

LineWriter LineFiles::writerOf(int channel) {
  return {*this, channel, *fileToWrite(channel).out};
}

void LineFiles::beginLine(int channel) {
  lineFile_ = &fileToWrite(channel);
  lineChannel_ = channel;
}

void LineFiles::putInLine(std::string_view bytes) {
  lineFile_->out->bytes.append(bytes, [&](std::string_view block) {
    send(lineChannel_, *lineFile_, block, Action::Write);
  });
}

void LineFiles::endLine() {
  if (lineFile_->out->endLine(lineFile_->out->bytes.end())) sendLineBlock(lineChannel_);
}

// Never inlined, so that the usual line end saves no registers.
[[gnu::noinline]] void LineFiles::sendLineBlock(int channel) {
  LineFile& file = *fileAt(channel);
  file.out->bytes.sendFullBlock(
      [&](std::string_view block) { send(channel, file, block, Action::Write); });
}

void LineFiles::cutOldBytes(int channel, LineFile& file, Action action) {
  file.emptyPending = false;
  // Only a regular file is cut: a device such as /dev/null takes a report too.
  // Cutting a file that is already empty costs a write-back of it at the close.
  FileInfo now;
  if (!file.identity.regular || (system_.statDescriptor(file.fd, &now) == 0 && now.size == 0)) {
    return;
  }
  if (int result = system_.truncate(file.fd, 0); result < 0) abandon(channel, -result, action);
}

void LineFiles::flush(int channel, LineFile& file, Action action) {
  if (file.stuck) return;
  send(channel, file, file.out->bytes.view(), action);
  file.out->clear();
}

void LineFiles::send(int channel, LineFile& file, std::string_view bytes, Action action) {
  writeOut(channel, file, bytes, action);
  file.settleLineEnds(bytes.size());
}

void LineFiles::writeOut(int channel, LineFile& file, std::string_view bytes, Action action) {
  if (file.emptyPending) cutOldBytes(channel, file, action);
  const bool mayWait = !file.identity.regular;
  while (!bytes.empty()) {
    long n = writeSome(file, bytes);
    if (mayWait && (n == -EINTR || (n > 0 && static_cast<std::size_t>(n) < bytes.size())) &&
        pendingSignal.load(std::memory_order_relaxed) != 0) {
      // A signal while a pipe or device keeps the write waiting: the rest is given up.
      if (closingQuietly_) abandon(channel, EINTR, action);
      file.stuck = true;
      file.out->clear();
      checkInterrupts();
    }
    if (n == -EINTR) continue;  // a regular file takes the write whole; a signal waits for it
    if (n == -EAGAIN && givingUp_) abandon(channel, EAGAIN, action);  // never waited for
    if (n <= 0) abandon(channel, n == 0 ? ENOSPC : static_cast<int>(-n), action);
    bytes.remove_prefix(static_cast<std::size_t>(n));
    file.written += static_cast<std::uint64_t>(n);
  }
}

long LineFiles::writeSome(const LineFile& file, std::string_view bytes) {
  if (givingUp_ && !file.identity.regular) {
    return system_.writeWithoutWaiting(file.fd, bytes.data(), bytes.size());
  }
  return system_.write(file.fd, bytes.data(), bytes.size());
}

void LineFiles::abandon(int channel, int error, Action action) {
  std::unique_ptr<LineFile> file = std::move(files_[static_cast<std::size_t>(channel)]);
  // A write that the disk or the file-size limit took in part leaves no piece of a line.
  const std::uint64_t kept = file->lineEndWithin(file->written);
  if (file->identity.regular && file->written > kept) system_.truncate(file->fd, kept);
  system_.close(file->fd);
  failOn(*file, codeForTransfer(error), action);
}

void LineFiles::closeFile(int channel) {
  checkInterrupts();
  LineFile* file = fileAt(channel);
  if (file == nullptr) return;
  if (file->writing) flush(channel, *file, Action::Close);
  std::unique_ptr<LineFile> closing = std::move(files_[static_cast<std::size_t>(channel)]);
  if (int result = system_.close(closing->fd); result < 0 && result != -EINTR) {
    failOn(*closing, codeForTransfer(-result), Action::Close);
  }
}

void LineFiles::closeAllFiles() {
  for (int channel = 1; channel <= 255; ++channel) closeFile(channel);
}

void LineFiles::closeAllFilesQuietly() {
  closingQuietly_ = true;
  for (int channel = 1; channel <= 255; ++channel) {
    LineFile* file = fileAt(channel);
    if (file == nullptr) continue;
    try {
      if (file->writing) flush(channel, *file, Action::Close);
    } catch (const RunError&) {
      continue;  // the failing write has closed the file
    }
    system_.close(file->fd);
    files_[static_cast<std::size_t>(channel)].reset();
  }
}

}  // namespace tavrik
