// TerminalHost: the console's side of the host seam: the standard streams and
// the controlling terminal, the clock, job control and the tone. The files of
// a run are System's; a test of the console fakes this side alone.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/host/host_error.h"

namespace tavrik {

/// Every call that can fail says why in a HostError.
class TerminalHost {
 public:
  virtual ~TerminalHost() = default;

  // Standard streams.
  /// Writes some of the bytes to a standard stream or the terminal, as many
  /// as count says, waiting for room; Interrupted when a signal or a terminal
  /// change came first.
  virtual HostError writeStream(int fd, const char* data, std::size_t size, std::size_t* count) = 0;
  /// As writeStream, but WouldBlock when the descriptor would make it wait.
  virtual HostError writeStreamWithoutWaiting(int fd, const char* data, std::size_t size,
                                              std::size_t* count) = 0;
  /// False when fd writes to a regular file, which never keeps a write waiting.
  virtual bool writesMayWait(int fd) = 0;

  // Terminal.
  virtual bool isTerminal(int fd) = 0;
  /// True when fd and other are terminals, and the same one.
  virtual bool sameTerminal(int fd, int other) = 0;
  /// A descriptor for the controlling terminal.
  virtual HostError openControllingTerminal(int* fd) = 0;
  /// Closes a descriptor that openControllingTerminal gave.
  virtual void closeTerminal(int fd) = 0;
  /// The terminal's rows, or 0 when it does not say.
  virtual int terminalRows(int fd) = 0;
  /// Waits until a key is pressed on the terminal fd, the time is up or a
  /// signal arrives; the key stays unread. True when a key came.
  virtual bool waitForKey(int fd, int milliseconds) = 0;
  /// Discards every key typed so far, then waits for one key and discards it.
  /// True when the key came; false when a signal or a terminal change came first.
  virtual bool discardKeysAndAwaitOne(int fd) = 0;
  /// Drops what was written to the terminal fd and not yet shown.
  virtual void discardUnshownOutput(int fd) = 0;
  /// Writes as much of the bytes as the terminal fd takes within the
  /// milliseconds, as many as count says; WouldBlock when none went.
  virtual HostError writeWithin(int fd, const char* data, std::size_t size, int milliseconds,
                                std::size_t* count) = 0;

  // Time and job control.
  virtual std::int64_t monotonicMilliseconds() = 0;
  /// Sleeps until the time is up or a signal arrives.
  virtual void sleepMilliseconds(int milliseconds) = 0;
  /// Stops the job as the stop key does and returns once it is continued;
  /// returns at once where there is no job control.
  virtual void suspend() = 0;

  // Sound.
  /// Starts the host's own tone; false when it has none and the terminal's
  /// bell stands in.
  virtual bool soundTone(int /*frequency*/, int /*milliseconds*/) { return false; }
};

}  // namespace tavrik
