#include "base/console/terminal_session.h"

#include <algorithm>

#include "base/host/standard_streams.h"
#include "base/host/terminal_host.h"

namespace tavrik {
namespace {

constexpr int DefaultRows = 25;
/// Saves the cursor, gives the whole screen back to scrolling (which homes the
/// cursor), puts the cursor back and resets the colours.
constexpr std::string_view WholeScreenBack = "\x1b" "7\x1b[r\x1b" "8\x1b[0m";
/// Blanks the last row in the current colours, the cursor kept. A terminal that
/// drew text between its new size and the new print area left it there.
constexpr std::string_view LastRowBlanked = "\x1b" "7\x1b[999;1H\x1b[2K\x1b" "8";
/// From the moment a signal ends the run, the longest wait until the terminal
/// is given back: a run on a terminal whose output is stopped (Ctrl-S) ends
/// within 100 ms of the signal, closing and exit included.
constexpr int GiveBackMilliseconds = 80;

/// Scrolling in rows 1 to rows only.
std::string scrollRegion(int rows) { return "\x1b[1;" + std::to_string(rows) + "r"; }

}  // namespace

TerminalSession::TerminalSession(TerminalHost& host)
    : host_(host),
      onTerminal_(host.isTerminal(StandardOutput)),
      mayWait_(host.writesMayWait(StandardOutput)) {
  if (onTerminal_) screen_ = StandardOutput;
  screenLooked_ = onTerminal_;
  keepTerminalWith(this);
}

TerminalSession::~TerminalSession() { keepTerminalWith(nullptr); }

int TerminalSession::screen() {
  if (!screenLooked_) {
    screenLooked_ = true;
    int fd = -1;
    if (host_.openControllingTerminal(&fd) == HostError::None) {
      screen_ = fd;
      ownsScreen_ = true;
    }
  }
  return screen_;
}

int TerminalSession::printRows() {
  int rows = host_.terminalRows(screen());
  if (rows <= 0) rows = DefaultRows;
  return rows > 1 ? rows - 1 : rows;
}

bool TerminalSession::errorsOnScreen() {
  return host_.sameTerminal(StandardOutput, StandardError);
}

void TerminalSession::send(std::string_view bytes) {
  while (!bytes.empty() && !outputBroken_) {
    std::size_t n = 0;
    const HostError error =
        givingUp_ && mayWait_
            ? host_.writeStreamWithoutWaiting(StandardOutput, bytes.data(), bytes.size(), &n)
            : host_.writeStream(StandardOutput, bytes.data(), bytes.size(), &n);
    const bool wrote = error == HostError::None && n > 0;
    if (wrote) bytes.remove_prefix(n);
    if (error == HostError::Interrupted || (wrote && !bytes.empty())) {
      if (signalEndsTheWait()) return;
    } else if (!wrote) {
      outputBroken_ = true;  // the reader went away, or would make the run wait
    }
  }
}

/// A signal while the reader of a pipe or device keeps a write waiting:
/// the rest of the console is given up, and a run that goes on ends by it.
bool TerminalSession::signalEndsTheWait() {
  if (!mayWait_ || pendingSignal.load(std::memory_order_relaxed) == 0) return false;
  outputBroken_ = true;  // what waits in the buffer is never sent
  checkSignals();
  return true;
}

void TerminalSession::writeToScreen(std::string_view bytes) {
  int fd = screen();
  if (fd == StandardOutput) {
    send(bytes);
  } else if (fd >= 0) {
    writeAll(fd, bytes);
  }
}

void TerminalSession::writeToErrors(std::string_view bytes) { writeAll(StandardError, bytes); }

void TerminalSession::writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    std::size_t n = 0;
    const HostError error = host_.writeStream(fd, bytes.data(), bytes.size(), &n);
    if (error == HostError::Interrupted) continue;
    if (error != HostError::None || n == 0) return;
    bytes.remove_prefix(n);
  }
}

void TerminalSession::setPrintArea() {
  // With console text going elsewhere the terminal is only cleared: a pager
  // that reads the output meanwhile draws on the whole screen.
  if (!onTerminal_ || screen() < 0) return;
  writeToScreen(scrollRegion(printRows()));
  regionSet_ = true;
}

void TerminalSession::giveUpWaitingWrites() {
  givingUp_ = true;
  givenUpAt_ = host_.monotonicMilliseconds();
}

void TerminalSession::end() {
  if (givingUp_) {
    giveTerminalBackInTime();
  } else if (regionSet_) {
    writeToScreen(wholeScreenBack());
  }
  regionSet_ = false;
  if (ownsScreen_) {
    host_.closeTerminal(screen_);
    ownsScreen_ = false;
  }
}

void TerminalSession::actOnTerminalChanges(int changes) {
  if (changes & StopRequested) {
    giveTerminalBack();
    host_.suspend();
    pendingTerminalChanges.fetch_and(~Continued, std::memory_order_relaxed);
    changes |= Continued;
  }
  if (changes & Resized) resized_ = true;
  if (changes & (Continued | Resized)) takeTerminalAgain();
}

std::string TerminalSession::wholeScreenBack() const {
  std::string back(WholeScreenBack);
  if (resized_) back += LastRowBlanked;
  return back;
}

/// The terminal gets its colours, scroll region and cursor back even when its
/// output waits. When console text had to be given up, the text it has not
/// shown yet is dropped so that the restore goes out next.
void TerminalSession::giveTerminalBackInTime() {
  if (screen_ < 0) return;
  std::string back(onTerminal_ ? DefaultAttributes : "");
  if (regionSet_) back += wholeScreenBack();
  if (back.empty()) return;
  if (onTerminal_ && outputBroken_) host_.discardUnshownOutput(StandardOutput);
  const std::int64_t spent = host_.monotonicMilliseconds() - givenUpAt_;
  const int left = static_cast<int>(std::clamp<std::int64_t>(GiveBackMilliseconds - spent, 0, GiveBackMilliseconds));
  std::size_t written = 0;
  host_.writeWithin(screen_, back.data(), back.size(), left, &written);  // the rest is given up
}

/// What waits in the console's buffer stays there and shows after the terminal is taken again.
void TerminalSession::giveTerminalBack() {
  if (regionSet_) writeAll(screen_, wholeScreenBack());
}

void TerminalSession::takeTerminalAgain() {
  if (!regionSet_) return;
  // Up one and index down one: a cursor that the shell or a smaller screen left
  // on the last row comes back to the bottom of the print area, which scrolls
  // by one; a cursor inside the print area stays where it is.
  std::string take = "\x1b" "7" + scrollRegion(printRows()) + "\x1b" "8\x1b[A\x1b" "D";
  if (onTerminal_) take += colours_;
  writeAll(screen_, take);
}

}  // namespace tavrik
