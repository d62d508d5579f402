// The one way a run ends early: a failure with its error code, or a signal.
#pragma once

#include <string>
#include <string_view>

namespace tavrik {

/// The step of the program flow that an operation runs for; the error report
/// prints it as its address. As a default argument, current() names the caller.
struct Where {
  const char* file;
  unsigned line;
  static constexpr Where current(const char* file = __builtin_FILE(),
                                 unsigned line = __builtin_LINE()) {
    return {file, line};
  }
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
std::string errorAddress(const Where& where);

/// Thrown by a failing operation; only the program's outermost frame catches
/// it, to write the error report and end with exit code 255.
struct RunError {
  ErrorCode code;
  Where where;
};

/// Thrown at the next step after the break key (Ctrl-C).
struct BreakRequest {};

/// Thrown at the next step after SIGTERM or SIGHUP: the files are closed and
/// the process then ends by that same signal.
struct TerminationRequest {
  int signal;
};

/// Throws RunError for code at where.
[[noreturn]] void fail(ErrorCode code, const Where& where);

}  // namespace tavrik
