#include "base/files/report_writer.h"

#include <algorithm>

#include "base/files/open_file.h"
#include "base/host/system.h"

namespace tavrik {

static_assert(ReportWriter::LineRoom + 2 <= OutputBuffer::Room,
              "a line put in place and its CR LF fit");

ReportWriter::ReportWriter(System& system, OpenFile& file) : system_(system), file_(file) {
  fitLineEnds();
}

ReportWriter::~ReportWriter() = default;

char* ReportWriter::putInLine(char* end, std::string_view more) {
  bytes_.commitUpTo(end);
  bytes_.append(more, [&](std::string_view block) { send(block, Action::Write); });
  return bytes_.end();
}

void ReportWriter::clear() {
  bytes_.clear();
  nextLineEnd_ = lineEnds_.get();
}

std::uint64_t ReportWriter::lineEndWithin(std::uint64_t end) const {
  const std::uint32_t* after = std::upper_bound(lineEnds_.get(), nextLineEnd_, end - bufferStart_);
  return after == lineEnds_.get() ? writtenLineEnd_ : bufferStart_ + after[-1];
}

void ReportWriter::settleLineEnds(std::size_t count) {
  writtenLineEnd_ = lineEndWithin(bufferStart_ + count);
  bufferStart_ += count;
  std::uint32_t* kept = lineEnds_.get();
  for (const std::uint32_t* note = std::upper_bound(kept, nextLineEnd_, count);
       note != nextLineEnd_; ++note) {
    *kept++ = static_cast<std::uint32_t>(*note - count);
  }
  nextLineEnd_ = kept;
}

// Never inlined, so that the usual line end saves no registers.
[[gnu::noinline]] void ReportWriter::sendLineBlock() {
  bytes_.sendFullBlock([&](std::string_view block) { send(block, Action::Write); });
  fitLineEnds();
}

void ReportWriter::fitLineEnds() {
  // n notes take at least 2n - 1 bytes (the first may end in an LF whose CR
  // was sent): below 2 * room - 2 bytes one more line always has room.
  const auto holds = [](std::size_t room) { return 2 * room - 2; };
  std::size_t room = lineEndsRoom_;
  while (room < MostLineEnds && bytes_.size() >= holds(room)) room = std::min(2 * room, MostLineEnds);
  if (room != lineEndsRoom_) {
    std::unique_ptr<std::uint32_t[]> grown(new std::uint32_t[room]);
    const std::size_t count = static_cast<std::size_t>(nextLineEnd_ - lineEnds_.get());
    std::copy(lineEnds_.get(), nextLineEnd_, grown.get());
    lineEnds_ = std::move(grown);
    nextLineEnd_ = lineEnds_.get() + count;
    lineEndsRoom_ = room;
  }
  lineEndsFull_ = bytes_.view().data() + std::min(OutputBuffer::Block, holds(room));
}

void ReportWriter::cutOldBytes(Action action) {
  emptyPending_ = false;
  // Only a regular file is cut: a device such as /dev/null takes a report too.
  // Cutting a file that is already empty costs a write-back of it at the close.
  FileInfo now;
  if (!file_.identity.regular ||
      (system_.statDescriptor(file_.fd, &now) == HostError::None && now.size == 0)) {
    return;
  }
  if (HostError error = system_.truncate(file_.fd, 0); error != HostError::None) {
    abandon(error, action);
  }
}

void ReportWriter::flush(Action action) {
  if (stuck_) return;
  send(bytes_.view(), action);
  clear();
}

void ReportWriter::flushQuietly() {
  // A failed run keeps the old bytes of a report it never wrote to, as when the other's open failed.
  if (emptyPending_ && bytes_.empty()) return;
  closingQuietly_ = true;
  flush(Action::Close);
}

void ReportWriter::send(std::string_view bytes, Action action) {
  writeOut(bytes, action);
  settleLineEnds(bytes.size());
}

void ReportWriter::writeOut(std::string_view bytes, Action action) {
  if (emptyPending_) cutOldBytes(action);
  const bool mayWait = !file_.identity.regular;
  while (!bytes.empty()) {
    std::size_t n = 0;
    HostError error = writeSome(bytes, &n);
    const bool interrupted = error == HostError::Interrupted;
    if (mayWait && (interrupted || (error == HostError::None && n > 0 && n < bytes.size())) &&
        pendingSignal.load(std::memory_order_relaxed) != 0) {
      // A signal while a pipe or device keeps the write waiting: the rest is given up.
      if (closingQuietly_) abandon(error, action);
      stuck_ = true;
      clear();
      checkInterrupts();
    }
    if (interrupted) continue;  // a regular file takes the write whole; a signal waits for it
    if (error == HostError::WouldBlock && givingUp_) abandon(error, action);  // never waited for
    if (error != HostError::None || n == 0) {
      abandon(error == HostError::None ? HostError::NoSpace : error, action);
    }
    bytes.remove_prefix(n);
    written_ += n;
  }
}

HostError ReportWriter::writeSome(std::string_view bytes, std::size_t* count) {
  if (givingUp_ && !file_.identity.regular) {
    return system_.writeWithoutWaiting(file_.fd, bytes.data(), bytes.size(), count);
  }
  return system_.write(file_.fd, bytes.data(), bytes.size(), count);
}

void ReportWriter::abandon(HostError error, Action action) {
  // A write that the disk or the file-size limit took in part leaves no piece of a line.
  const std::uint64_t kept = lineEndWithin(written_);
  if (file_.identity.regular && written_ > kept) system_.truncate(file_.fd, kept);
  system_.close(file_.fd);
  file_.fd = -1;
  stuck_ = true;
  file_.failTransfer(error, action);
}

}  // namespace tavrik
