/*
 * Turns the failures of an open file into the errors that stop the run, each naming the file.
 */
#include "base/files/open_file.h"

namespace tavrik {
namespace {

ErrorCode codeForTransfer(HostError error) {
  switch (error) {
    case HostError::NoSpace: case HostError::FileTooLarge: return ErrorCode::DiskFull;
    case HostError::ReadOnly: case HostError::Locked: return ErrorCode::PermissionDenied;
    case HostError::AccessDenied: case HostError::IsDirectory: case HostError::BadDescriptor:
      return ErrorCode::PathFileAccessError;
    default: return ErrorCode::DeviceIoError;
  }
}

}  // namespace

void OpenFile::fail(ErrorCode code, Action action) const {
  tavrik::fail(code, {subject, action}, fullName);
}

// FileTooLarge and NoSpace share the code DiskFull; the last field of RunError is what still tells
// them apart.
void OpenFile::failTransfer(HostError error, Action action) const {
  throw RunError{codeForTransfer(error), {subject, action}, fullName,
                 error == HostError::FileTooLarge};
}

}  // namespace tavrik
