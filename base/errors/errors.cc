/*
 * Gives the error report its message for a code and its address, read straight from the two halves
 * of a Step, and raises a failure as a RunError with the path it concerns.
 */
#include "base/errors/errors.h"

#include <cstdio>
#include <string>
#include <utility>

namespace tavrik {

std::string_view errorMessage(ErrorCode code) {
  switch (code) {
    case ErrorCode::IllegalFunctionCall: return "Illegal function call";
    case ErrorCode::Overflow: return "Overflow";
    case ErrorCode::DivisionByZero: return "Division by zero";
    case ErrorCode::OutOfStringSpace: return "Out of string space";
    case ErrorCode::BadFileNameOrNumber: return "Bad file name or number";
    case ErrorCode::FileNotFound: return "File not found";
    case ErrorCode::BadFileMode: return "Bad file mode";
    case ErrorCode::FileAlreadyOpen: return "File already open";
    case ErrorCode::DeviceIoError: return "Device I/O error";
    case ErrorCode::DiskFull: return "Disk full";
    case ErrorCode::InputPastEndOfFile: return "Input past end of file";
    case ErrorCode::BadFileName: return "Bad file name";
    case ErrorCode::TooManyFiles: return "Too many files";
    case ErrorCode::DeviceUnavailable: return "Device unavailable";
    case ErrorCode::PermissionDenied: return "Permission denied";
    case ErrorCode::DiskNotReady: return "Disk not ready";
    case ErrorCode::DiskMediaError: return "Disk-media error";
    case ErrorCode::PathFileAccessError: return "Path/File access error";
    case ErrorCode::PathNotFound: return "Path not found";
  }
  // Reached by a number cast to ErrorCode that has no enumerator, such as 1.
  return "Unprintable error";
}

std::string errorAddress(Step step) {
  char text[16];
  // Log with Open gives 0106:0002. Both enums are 16 bits wide, so four digits always suffice, and
  // the casts supply the unsigned that %X reads.
  std::snprintf(text, sizeof text, "%04X:%04X", static_cast<unsigned>(step.subject),
                static_cast<unsigned>(step.action));
  return text;
}

void fail(ErrorCode code, Step step, std::string path) {
  // The members after path keep their defaults, so a failure that must report the file-size limit
  // or a stranger's part needs them set outside this function.
  throw RunError{code, step, std::move(path)};
}

}  // namespace tavrik
