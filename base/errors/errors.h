// The one way a run ends early: a failure with its error code, or a signal.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tavrik {

/// What a failing step works on: the first half of its error address.
enum class Subject : std::uint16_t {
  None = 0x0000,  ///< a channel with no file under it
  Configuration = 0x0C0F,
  Log = 0x0106,
  PlainReport = 0x0A5C,
  AnsiReport = 0x0A51,
  Console = 0x0C0E,
  Memory = 0x0EEE,
};

/// What a failing step does: the second half of its error address.
enum class Action : std::uint16_t {
  None = 0x0000,
  Find = 0x0001,
  Open = 0x0002,
  Read = 0x0003,
  Write = 0x0004,
  Close = 0x0005,
  SetColor = 0x0006,
  PlayTone = 0x0007,
};

/// A step of the flow that can fail; the error report prints it as its
/// address, the same in every build.
struct Step {
  Subject subject;
  Action action;
};

/// A failure, numbered as the error report numbers it.
enum class ErrorCode : int {
  IllegalFunctionCall = 5,
  Overflow = 6,
  DivisionByZero = 11,
  OutOfStringSpace = 14,
  BadFileNameOrNumber = 52,
  FileNotFound = 53,
  BadFileMode = 54,
  FileAlreadyOpen = 55,
  DeviceIoError = 57,
  DiskFull = 61,
  InputPastEndOfFile = 62,
  BadFileName = 64,
  TooManyFiles = 67,
  DeviceUnavailable = 68,
  PermissionDenied = 70,
  DiskNotReady = 71,
  DiskMediaError = 72,
  PathFileAccessError = 75,
  PathNotFound = 76,
};

/// The message of an error report for a code.
std::string_view errorMessage(ErrorCode code);

/// The address of a step: four upper-case hex digits, a colon and four more.
std::string errorAddress(Step step);

/// The part of another user (neither root nor the user running the program)
/// from which a walk would have passed into a part of a different owner.
struct StrangersPart {
  bool met = false;
  bool link = false;  ///< a symbolic link, else a directory
  std::uint32_t owner = 0;
};

/// Thrown by a failing operation; only the program's outermost frame catches
/// it, to write the error report and end with exit code 255.
struct RunError {
  ErrorCode code;
  Step step;
  /// The host path the step was working on, when its name was completed.
  std::string path;
  /// A write went past the file-size limit (ulimit -f), which code reports as a full disk.
  bool overFileSizeLimit = false;
  /// Set when the walk stopped at path, a part of another user, by the owner rule.
  StrangersPart strangersPart = {};
};

/// Thrown at the next step after the break key (Ctrl-C).
struct BreakRequest {};

/// Thrown at the next step after SIGTERM or SIGHUP: the files are closed and
/// the process then ends by that same signal.
struct TerminationRequest {
  int signal;
};

/// Throws RunError for code at step, about path when it is known.
[[noreturn]] void fail(ErrorCode code, Step step, std::string path = {});

}  // namespace tavrik
