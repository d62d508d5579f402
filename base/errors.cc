/*
 * Gives the error report its message for a code and its address, made from a source position, and
 * raises a failure as a RunError carrying both code and position.
 */
#include "base/errors.h"

#include <cstdint>
#include <cstdio>
#include <string>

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
  // Reached by a number cast to ErrorCode that matches no enumerator; without a default label the
  // compiler can warn of a code left out above.
  return "Unprintable error";
}

std::string errorAddress(const Where& where) {
  // The segment names the source file, the offset the line: fixed per step.
  std::string_view file = where.file;
  // The directory is left out of the hash, so building from another path keeps the address; files
  // of the same name in two directories share a segment.
  if (auto slash = file.rfind('/'); slash != std::string_view::npos) file.remove_prefix(slash + 1);
  std::uint32_t hash = 2166136261u;
  for (unsigned char c : file) hash = (hash ^ c) * 16777619u;
  // Folds the upper half into the lower, so both halves of the hash shape the four digits.
  unsigned segment = (hash ^ (hash >> 16)) & 0xFFFFu;
  unsigned offset = where.line & 0xFFFFu;
  char text[16];
  std::snprintf(text, sizeof text, "%04X:%04X", segment, offset);
  return text;
}

// The file name travels as a pointer, so its string must outlive the throw, as the literal from
// Where::current() does.
void fail(ErrorCode code, const Where& where) { throw RunError{code, where}; }

}  // namespace tavrik
