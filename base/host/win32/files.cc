// The Windows host's files: opens under a walked directory, looks, reads,
// writes and closes.
#include <windows.h>

#include <algorithm>
#include <cctype>

#include "base/host/win32/calls.h"
#include "base/host/win32/links.h"
#include "base/host/win32/system_win32.h"
#include "base/host/windows_devices.h"

namespace tavrik {
namespace {

/// Opens path as itself, a symbolic link or junction included, unless
/// followLink; isLink tells whether it is a link that the walk follows by its
/// own rule. Any other reparse point (a mounted volume, a file in the cloud)
/// is opened again for Windows to follow.
HANDLE openAsItself(const std::string& path, DWORD access, DWORD sharing, DWORD creation, DWORD flags,
                    bool followLink, bool* isLink) {
  *isLink = false;
  // Windows resolves a link here, so the handle is the target's and isLink stays false.
  if (followLink) return CreateFileA(path.c_str(), access, sharing, nullptr, creation, flags, nullptr);
  HANDLE opened = CreateFileA(path.c_str(), access, sharing, nullptr, creation,
                              flags | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  FILE_ATTRIBUTE_TAG_INFO tag{};
  // A failed open, a query that fails and an entry without a reparse point all return the first
  // handle; callers test it for INVALID_HANDLE_VALUE.
  if (opened == INVALID_HANDLE_VALUE ||
      !GetFileInformationByHandleEx(opened, FileAttributeTagInfo, &tag, sizeof tag) ||
      (tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
    return opened;
  }
  std::string target;
  *isLink = linkTarget(opened, &target);
  if (*isLink) return opened;
  // This handle stands for the reparse point itself, so it is exchanged for one that Windows opens
  // through the point.
  CloseHandle(opened);
  return CreateFileA(path.c_str(), access, sharing, nullptr, creation, flags, nullptr);
}

}  // namespace

using namespace win32;

// A directory handle is held without FILE_SHARE_DELETE: while the walk holds
// it, nobody can rename or remove the directory, so the path under it stays
// the one that was walked. Links and junctions are opened as themselves and
// followed by the walk; no directory here counts as one where others plant
// names, so the walk follows each of them.
HostError Win32System::openRoot(const std::string& root, int* fd) {
  // With followLink true, Windows resolves a link at the root itself, so SymbolicLink cannot come
  // back from here.
  return openPath(root, OpenMode::Directory, true, fd);
}

// What Windows may still follow behind the walk (a link that replaced the
// entry since it was looked at) shows in the final path of the file opened.
HostError Win32System::openAt(int directory, const std::string& name, OpenMode mode, bool,
                              bool followLink, int* fd) {
  std::string path = pathUnder(directory, name);
  // Empty when the descriptor is outside paths_ or belongs to a file rather than a directory.
  if (path.empty()) return HostError::Other;
  if (HostError error = openPath(path, mode, followLink, fd); error != HostError::None) return error;
  if (mode == OpenMode::Directory || isEntryOf(handle(*fd), handle(directory), name)) {
    return HostError::None;
  }
  // openPath has already put the handle in the table, so close must empty the slot as well as
  // close the handle.
  close(*fd);
  return HostError::AccessDenied;
}

HostError Win32System::openPath(const std::string& path, OpenMode mode, bool followLink, int* fd) {
  // A directory handle asks for no access: it serves to hold the directory and to query it, while
  // names under it are opened by path.
  DWORD access = mode == OpenMode::Read ? GENERIC_READ : mode == OpenMode::Directory ? 0 : GENERIC_WRITE;
  // CREATE_NEW fails when the name exists, so Create cannot overwrite a file; the other modes fail
  // when it is missing.
  DWORD creation = mode == OpenMode::Create ? CREATE_NEW : OPEN_EXISTING;
  // CreateFile opens a directory only with FILE_FLAG_BACKUP_SEMANTICS.
  DWORD flags = mode == OpenMode::Directory ? FILE_FLAG_BACKUP_SEMANTICS : FILE_ATTRIBUTE_NORMAL;
  bool isLink = false;
  HANDLE opened = openAsItself(path, access, SharedAccess, creation, flags, followLink, &isLink);
  if (opened == INVALID_HANDLE_VALUE) return lastHostError();
  // The link's handle is not kept: readLinkAt opens the link anew to give its target.
  if (isLink) {
    CloseHandle(opened);
    return HostError::SymbolicLink;
  }
  if (mode == OpenMode::Directory) {
    // The backup flag opens plain files too, so only describe can tell that this is a directory.
    FileInfo info;
    if (describe(opened, &info) != HostError::None || !info.directory) {
      CloseHandle(opened);
      return HostError::NotDirectory;
    }
  }
  *fd = adopt(opened);
  // adopt may have filled a free slot or lengthened handles_. With only the three standard handles
  // before, fd is 3 and paths_ grows to four entries, the first three empty. The next line also
  // replaces what an earlier owner of the slot left.
  paths_.resize(handles_.size());
  paths_[static_cast<std::size_t>(*fd)] = mode == OpenMode::Directory ? path : std::string();
  return HostError::None;
}

std::string Win32System::pathUnder(int directory, const std::string& name) const {
  // The bound is paths_, not handles_: a console that openControllingTerminal adopts lengthens
  // handles_ alone.
  if (directory < 0 || static_cast<std::size_t>(directory) >= paths_.size()) return {};
  std::string path = paths_[static_cast<std::size_t>(directory)];
  if (path.empty()) return {};
  // A root already ends in a slash: "C:/" and "LOG" give "C:/LOG", while "C:/BBS" and "LOG" give
  // "C:/BBS/LOG".
  if (path.back() != '/') path += '/';
  return path + name;
}

HostError Win32System::statAt(int directory, const std::string& name, bool followLink,
                              FileInfo* info) {
  std::string path = pathUnder(directory, name);
  if (path.empty()) return HostError::Other;
  // No access asked: only the identity and attributes are read.
  bool isLink = false;
  // The backup flag lets one call open either a file or a directory.
  HANDLE file = openAsItself(path, 0, SharedAccess | FILE_SHARE_DELETE, OPEN_EXISTING,
                             FILE_FLAG_BACKUP_SEMANTICS, followLink, &isLink);
  if (file == INVALID_HANDLE_VALUE) return lastHostError();
  HostError result = describe(file, info);
  CloseHandle(file);
  // This must come after describe, so that it overrides what describe found: a junction is told as
  // a link, not as a directory.
  if (isLink) {
    info->symbolicLink = true;
    info->regular = info->directory = false;  // a link is neither, as lstat tells
  }
  return result;
}

HostError Win32System::readLinkAt(int directory, const std::string& name, std::string* target) {
  std::string path = pathUnder(directory, name);
  if (path.empty()) return HostError::Other;
  HANDLE link = CreateFileA(path.c_str(), 0, SharedAccess | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                            FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (link == INVALID_HANDLE_VALUE) return lastHostError();
  // The open succeeds for an ordinary file as well; linkTarget then fails and the result is Other.
  bool read = linkTarget(link, target);
  CloseHandle(link);
  return read ? HostError::None : HostError::Other;
}

std::string Win32System::rootOf(const std::string& path) { return rootOfWindowsPath(path); }

bool Win32System::isDeviceName(const std::string& name) {
  // "COM1.TXT" is a device name by its part before the dot; "NUL" is recognised too but let
  // through.
  std::string_view device = windowsDeviceOf(name);
  return !device.empty() && device != NullDevice;
}

HostError Win32System::entryNamed(int directory, const std::string& name, std::string* entry) {
  std::string path = pathUnder(directory, name);
  if (path.empty()) return HostError::Other;
  WIN32_FIND_DATAA found{};
  // The last part of the path is a search pattern, so a name holding * or ? would give the first
  // match. The result has the spelling and case stored in the directory.
  HANDLE search = FindFirstFileA(path.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return lastHostError();
  FindClose(search);
  *entry = found.cFileName;
  return HostError::None;
}

std::string Win32System::spellingOf(const std::string& name) {
  // For "HOST.LOG. " the last kept character is at 7, so eight characters remain. A name of dots
  // and blanks alone, such as "..", has none and is returned whole.
  std::size_t last = name.find_last_not_of(". ");
  return last == std::string::npos ? name : name.substr(0, last + 1);
}

HostError Win32System::listDirectory(int directory, std::vector<std::string>* names) {
  std::string pattern = pathUnder(directory, "*");
  if (pattern.empty()) return HostError::Other;
  WIN32_FIND_DATAA entry{};
  HANDLE search = FindFirstFileA(pattern.c_str(), &entry);
  if (search == INVALID_HANDLE_VALUE) return lastHostError();
  // Cleared only once the search has opened, so a failure above leaves the caller's list as it
  // was.
  names->clear();
  // FindFirstFile has already delivered an entry, so it is handled before the next is asked for.
  do {
    std::string name = entry.cFileName;
    if (name != "." && name != "..") names->push_back(std::move(name));
  } while (FindNextFileA(search, &entry));
  FindClose(search);
  return HostError::None;
}

HostError Win32System::read(int fd, char* data, std::size_t size, std::size_t* count) {
  HANDLE file = handle(fd);
  if (file == nullptr) return HostError::BadDescriptor;
  DWORD got = 0;
  // ReadFile takes a 32-bit size, so a larger request is cut to 1 GiB; the caller learns from
  // count how much came.
  DWORD asked = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
  *count = 0;
  if (ReadFile(file, data, asked, &got, nullptr)) {
    *count = got;
    return HostError::None;
  }
  DWORD error = GetLastError();
  // A pipe whose writer has closed it reports an error where a disk file reports zero bytes. Both
  // become None with count 0, the end of input.
  return error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF ? HostError::None
                                                                 : hostErrorOf(error);
}

HostError Win32System::write(int fd, const char* data, std::size_t size, std::size_t* count) {
  return writeHandle(handle(fd), data, size, count);
}

HostError Win32System::writeWithoutWaiting(int fd, const char* data, std::size_t size,
                                           std::size_t* count) {
  return writeHandleWithoutWaiting(handle(fd), data, size, count);
}

HostError Win32System::truncate(int fd, std::uint64_t length) {
  HANDLE file = handle(fd);
  if (file == nullptr) return HostError::BadDescriptor;
  LARGE_INTEGER zero{}, position{}, end{};
  end.QuadPart = static_cast<LONGLONG>(length);
  // SetEndOfFile cuts or extends at the file pointer, so the pointer is saved, moved and put back.
  // With the pointer at 100 and length 40, the file ends at 40 and the pointer returns to 100,
  // past the end.
  if (!SetFilePointerEx(file, zero, &position, FILE_CURRENT)) return lastHostError();
  if (!SetFilePointerEx(file, end, nullptr, FILE_BEGIN) || !SetEndOfFile(file)) {
    return lastHostError();
  }
  return SetFilePointerEx(file, position, nullptr, FILE_BEGIN) ? HostError::None : lastHostError();
}

HostError Win32System::close(int fd) {
  HANDLE file = handle(fd);
  if (file == nullptr) return HostError::BadDescriptor;
  // Emptied before the close, so the handle cannot be closed twice, even when CloseHandle fails.
  // adopt reuses a slot from 3 upwards; 0 to 2 stay empty.
  handles_[static_cast<std::size_t>(fd)] = nullptr;
  return CloseHandle(file) ? HostError::None : lastHostError();
}

HostError Win32System::statDescriptor(int fd, FileInfo* info) {
  HANDLE file = handle(fd);
  // GetStdHandle can give INVALID_HANDLE_VALUE, which the constructor stores as it is.
  if (file == nullptr || file == INVALID_HANDLE_VALUE) return HostError::BadDescriptor;
  return describe(file, info);
}

std::uint32_t Win32System::userId() { return 0; }

HostError Win32System::openWorkingDirectory(int* fd) {
  std::string path;
  if (HostError error = workingDirectory(&path); error != HostError::None) return error;
  // The path is taken once: a later change of the process's working directory does not move this
  // descriptor.
  return openPath(path, OpenMode::Directory, true, fd);
}

HostError Win32System::workingDirectory(std::string* path) {
  // Asked with no buffer, the call counts the terminating null; on success it does not. "C:\BBS"
  // gives size 7, then length 6. A length of size or more means that the directory changed to a
  // longer one between the calls.
  DWORD size = GetCurrentDirectoryA(0, nullptr);
  std::string name(size, '\0');
  DWORD length = GetCurrentDirectoryA(size, name.data());
  if (length == 0 || length >= size) return length == 0 ? lastHostError() : HostError::NameTooLong;
  name.resize(length);
  std::replace(name.begin(), name.end(), '\\', '/');
  // The three characters of "C:/" keep their slash, since "C:" alone means the drive's current
  // directory.
  if (name.size() > 3 && name.back() == '/') name.pop_back();
  *path = std::move(name);
  return HostError::None;
}

char Win32System::currentDrive() {
  char path[MAX_PATH + 1] = {};
  DWORD length = GetCurrentDirectoryA(sizeof path, path);
  // A directory on a share ("\\SERVER\SHARE") has no drive letter, so C is given instead.
  bool drive = length >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0]));
  return drive ? static_cast<char>(std::toupper(static_cast<unsigned char>(path[0]))) : 'C';
}

std::string Win32System::driveRoot(char drive) {
  if (drive < 'A' || drive > 'Z') return {};
  // Bit 0 is drive A: for 'C' the mask is 1 << 2, or 4. Lower-case letters were refused above, so
  // the shift stays within 0 to 25.
  if ((GetLogicalDrives() & (1u << (drive - 'A'))) == 0) return {};
  return std::string(1, drive) + ":/";
}

std::size_t Win32System::nameMax() { return 255; }

// MAX_PATH counts the terminating null.
std::size_t Win32System::pathMax() { return MAX_PATH - 1; }

}  // namespace tavrik
