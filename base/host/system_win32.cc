// The Windows host: Win32 files, console, clock and console control events.
#include "base/host/system_win32.h"

#include <windows.h>

#include <algorithm>
#include <cctype>
#include <csignal>

#include "base/errors/interrupts.h"
#include "base/host/links_win32.h"
#include "base/host/windows_devices.h"

namespace tavrik {
namespace {

/// Set by the control handler so that a wait ends as soon as a break comes.
HANDLE breakEvent = nullptr;

/// The console modes found at the start, put back at the end.
struct SavedConsole {
  HANDLE output = INVALID_HANDLE_VALUE;
  DWORD mode = 0;
  UINT codePage = 0;
  bool changed = false;
} savedConsole;

BOOL WINAPI handleControlEvent(DWORD event) {
  noteSignal(signalOfControlEvent(event));
  if (breakEvent != nullptr) SetEvent(breakEvent);
  // The process ends when the handler returns from these: give the flow time to close the files.
  if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT) {
    Sleep(4000);
  }
  return TRUE;
}

/// The HostError of a Win32 error code.
HostError hostErrorOf(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND: return HostError::NotFound;
    case ERROR_FILE_EXISTS: case ERROR_ALREADY_EXISTS: return HostError::Exists;
    case ERROR_PATH_NOT_FOUND: case ERROR_INVALID_DRIVE: case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME: case ERROR_DIRECTORY: return HostError::NotDirectory;
    case ERROR_ACCESS_DENIED: return HostError::AccessDenied;
    case ERROR_SHARING_VIOLATION: case ERROR_LOCK_VIOLATION: return HostError::Locked;
    case ERROR_WRITE_PROTECT: return HostError::ReadOnly;
    case ERROR_TOO_MANY_OPEN_FILES: return HostError::TooManyFiles;
    case ERROR_DISK_FULL: case ERROR_HANDLE_DISK_FULL: return HostError::NoSpace;
    case ERROR_FILENAME_EXCED_RANGE: case ERROR_INVALID_NAME: return HostError::NameTooLong;
    case ERROR_BROKEN_PIPE: case ERROR_NO_DATA: return HostError::Other;  // the reader went away
    case ERROR_INVALID_HANDLE: return HostError::BadDescriptor;
    default: return HostError::IoError;
  }
}

HostError lastHostError() { return hostErrorOf(GetLastError()); }

bool isConsole(HANDLE handle) {
  DWORD mode = 0;
  return handle != INVALID_HANDLE_VALUE && handle != nullptr && GetConsoleMode(handle, &mode);
}

/// Console output in UTF-8 with virtual-terminal sequences, as a POSIX terminal takes it.
void readyConsoleOutput() {
  HANDLE output = CreateFileA("CONOUT$", GENERIC_READ | GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  DWORD mode = 0;
  if (output == INVALID_HANDLE_VALUE) return;
  if (!GetConsoleMode(output, &mode)) {
    CloseHandle(output);
    return;
  }
  savedConsole = {output, mode, GetConsoleOutputCP(), true};
  SetConsoleMode(output, mode | ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING |
                             DISABLE_NEWLINE_AUTO_RETURN);
  SetConsoleOutputCP(CP_UTF8);
}

void restoreConsole() {
  if (!savedConsole.changed) return;
  savedConsole.changed = false;
  SetConsoleMode(savedConsole.output, savedConsole.mode);
  SetConsoleOutputCP(savedConsole.codePage);
  CloseHandle(savedConsole.output);
}

std::uint64_t combine(DWORD high, DWORD low) {
  return (static_cast<std::uint64_t>(high) << 32) | low;
}

HostError describe(HANDLE handle, FileInfo* info) {
  BY_HANDLE_FILE_INFORMATION data{};
  if (GetFileType(handle) != FILE_TYPE_DISK) {
    *info = FileInfo{};
    info->characterDevice = GetFileType(handle) == FILE_TYPE_CHAR;
    return HostError::None;
  }
  if (!GetFileInformationByHandle(handle, &data)) return lastHostError();
  info->links = data.nNumberOfLinks;
  info->device = data.dwVolumeSerialNumber;
  info->inode = combine(data.nFileIndexHigh, data.nFileIndexLow);
  info->size = combine(data.nFileSizeHigh, data.nFileSizeLow);
  info->directory = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  info->regular = !info->directory && (data.dwFileAttributes & FILE_ATTRIBUTE_DEVICE) == 0;
  info->hidden = (data.dwFileAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) != 0;
  return HostError::None;
}

/// One WriteFile of at most 1 GiB.
HostError writeHandle(HANDLE file, const char* data, std::size_t size, std::size_t* count) {
  if (file == nullptr) return HostError::BadDescriptor;
  DWORD put = 0;
  DWORD asked = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
  if (!WriteFile(file, data, asked, &put, nullptr)) return lastHostError();
  *count = put;
  return HostError::None;
}

// A pipe is switched to no-wait mode for the one write, which then takes what
// fits; other files and devices never wait long.
HostError writeHandleWithoutWaiting(HANDLE file, const char* data, std::size_t size,
                                    std::size_t* count) {
  DWORD noWait = PIPE_READMODE_BYTE | PIPE_NOWAIT, wait = PIPE_READMODE_BYTE | PIPE_WAIT;
  if (file == nullptr || GetFileType(file) != FILE_TYPE_PIPE ||
      !SetNamedPipeHandleState(file, &noWait, nullptr, nullptr)) {
    return writeHandle(file, data, size, count);
  }
  std::size_t put = 0;
  const HostError error = writeHandle(file, data, size, &put);
  SetNamedPipeHandleState(file, &wait, nullptr, nullptr);
  if (error != HostError::None) return error;
  if (put == 0 && size > 0) return HostError::WouldBlock;
  *count = put;
  return HostError::None;
}

/// Others may read and write every file the run has open.
constexpr DWORD SharedAccess = FILE_SHARE_READ | FILE_SHARE_WRITE;

/// Opens path as itself, a symbolic link or junction included, unless
/// followLink; isLink tells whether it is a link that the walk follows by its
/// own rule. Any other reparse point (a mounted volume, a file in the cloud)
/// is opened again for Windows to follow.
HANDLE openAsItself(const std::string& path, DWORD access, DWORD sharing, DWORD creation, DWORD flags,
                    bool followLink, bool* isLink) {
  *isLink = false;
  if (followLink) return CreateFileA(path.c_str(), access, sharing, nullptr, creation, flags, nullptr);
  HANDLE opened = CreateFileA(path.c_str(), access, sharing, nullptr, creation,
                              flags | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  FILE_ATTRIBUTE_TAG_INFO tag{};
  if (opened == INVALID_HANDLE_VALUE ||
      !GetFileInformationByHandleEx(opened, FileAttributeTagInfo, &tag, sizeof tag) ||
      (tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
    return opened;
  }
  std::string target;
  *isLink = linkTarget(opened, &target);
  if (*isLink) return opened;
  CloseHandle(opened);
  return CreateFileA(path.c_str(), access, sharing, nullptr, creation, flags, nullptr);
}

/// True when a key-down event waits in the console input; other events are dropped.
bool keyWaiting(HANDLE input) {
  INPUT_RECORD record{};
  DWORD count = 0;
  while (PeekConsoleInputA(input, &record, 1, &count) && count == 1) {
    const KEY_EVENT_RECORD& key = record.Event.KeyEvent;
    if (record.EventType == KEY_EVENT && isKeyPress(key.bKeyDown, key.wVirtualKeyCode)) return true;
    ReadConsoleInputA(input, &record, 1, &count);
  }
  return false;
}

}  // namespace

int signalOfControlEvent(unsigned long event) {
  return event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT ? SIGINT : SIGTERM;
}

bool isKeyPress(bool down, unsigned short virtualKey) {
  switch (virtualKey) {
    case VK_SHIFT: case VK_CONTROL: case VK_MENU: case VK_LWIN: case VK_RWIN:
    case VK_CAPITAL: case VK_NUMLOCK: case VK_SCROLL: return false;
    default: return down;
  }
}

Win32System::Win32System() {
  for (DWORD which : {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE}) {
    handles_.push_back(GetStdHandle(which));
  }
  readyConsoleOutput();
}

Win32System::~Win32System() {
  for (std::size_t fd = 3; fd < handles_.size(); ++fd) {
    if (handles_[fd] != nullptr) CloseHandle(handles_[fd]);
  }
  restoreConsole();
}

void Win32System::installSignalHandlers() {
  breakEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  SetConsoleCtrlHandler(handleControlEvent, TRUE);
  // Failures of a drive come back as error codes, never as a question on the screen.
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
}

void Win32System::openStandardDescriptors() {
  for (DWORD which : {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE}) {
    HANDLE handle = GetStdHandle(which);
    if (handle != nullptr && handle != INVALID_HANDLE_VALUE) continue;
    HANDLE null = CreateFileA("NUL", GENERIC_READ | GENERIC_WRITE, SharedAccess, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    if (null != INVALID_HANDLE_VALUE) SetStdHandle(which, null);
  }
}

void Win32System::endBySignal(int) {
  restoreConsole();
  ExitProcess(static_cast<UINT>(STATUS_CONTROL_C_EXIT));
}

void* Win32System::handle(int fd) const {
  if (fd < 0 || static_cast<std::size_t>(fd) >= handles_.size()) return nullptr;
  return handles_[static_cast<std::size_t>(fd)];
}

int Win32System::adopt(void* opened) {
  auto free = std::find(handles_.begin() + 3, handles_.end(), nullptr);
  if (free != handles_.end()) {
    *free = opened;
    return static_cast<int>(free - handles_.begin());
  }
  handles_.push_back(opened);
  return static_cast<int>(handles_.size() - 1);
}

// A directory handle is held without FILE_SHARE_DELETE: while the walk holds
// it, nobody can rename or remove the directory, so the path under it stays
// the one that was walked. Links and junctions are opened as themselves and
// followed by the walk; no directory here counts as one where others plant
// names, so the walk follows each of them.
HostError Win32System::openRoot(const std::string& root, int* fd) {
  return openPath(root, OpenMode::Directory, true, fd);
}

// What Windows may still follow behind the walk (a link that replaced the
// entry since it was looked at) shows in the final path of the file opened.
HostError Win32System::openAt(int directory, const std::string& name, OpenMode mode, bool,
                              bool followLink, int* fd) {
  std::string path = pathUnder(directory, name);
  if (path.empty()) return HostError::Other;
  if (HostError error = openPath(path, mode, followLink, fd); error != HostError::None) return error;
  if (mode == OpenMode::Directory || isEntryOf(handle(*fd), handle(directory), name)) {
    return HostError::None;
  }
  close(*fd);
  return HostError::AccessDenied;
}

HostError Win32System::openPath(const std::string& path, OpenMode mode, bool followLink, int* fd) {
  DWORD access = mode == OpenMode::Read ? GENERIC_READ : mode == OpenMode::Directory ? 0 : GENERIC_WRITE;
  DWORD creation = mode == OpenMode::Create ? CREATE_NEW : OPEN_EXISTING;
  DWORD flags = mode == OpenMode::Directory ? FILE_FLAG_BACKUP_SEMANTICS : FILE_ATTRIBUTE_NORMAL;
  bool isLink = false;
  HANDLE opened = openAsItself(path, access, SharedAccess, creation, flags, followLink, &isLink);
  if (opened == INVALID_HANDLE_VALUE) return lastHostError();
  if (isLink) {
    CloseHandle(opened);
    return HostError::SymbolicLink;
  }
  if (mode == OpenMode::Directory) {
    FileInfo info;
    if (describe(opened, &info) != HostError::None || !info.directory) {
      CloseHandle(opened);
      return HostError::NotDirectory;
    }
  }
  *fd = adopt(opened);
  paths_.resize(handles_.size());
  paths_[static_cast<std::size_t>(*fd)] = mode == OpenMode::Directory ? path : std::string();
  return HostError::None;
}

std::string Win32System::pathUnder(int directory, const std::string& name) const {
  if (directory < 0 || static_cast<std::size_t>(directory) >= paths_.size()) return {};
  std::string path = paths_[static_cast<std::size_t>(directory)];
  if (path.empty()) return {};
  if (path.back() != '/') path += '/';
  return path + name;
}

HostError Win32System::statAt(int directory, const std::string& name, bool followLink,
                              FileInfo* info) {
  std::string path = pathUnder(directory, name);
  if (path.empty()) return HostError::Other;
  // No access asked: only the identity and attributes are read.
  bool isLink = false;
  HANDLE file = openAsItself(path, 0, SharedAccess | FILE_SHARE_DELETE, OPEN_EXISTING,
                             FILE_FLAG_BACKUP_SEMANTICS, followLink, &isLink);
  if (file == INVALID_HANDLE_VALUE) return lastHostError();
  HostError result = describe(file, info);
  CloseHandle(file);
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
  bool read = linkTarget(link, target);
  CloseHandle(link);
  return read ? HostError::None : HostError::Other;
}

std::string Win32System::rootOf(const std::string& path) { return rootOfWindowsPath(path); }

bool Win32System::isDeviceName(const std::string& name) {
  std::string_view device = windowsDeviceOf(name);
  return !device.empty() && device != NullDevice;
}

HostError Win32System::listDirectory(int directory, std::vector<std::string>* names) {
  std::string pattern = pathUnder(directory, "*");
  if (pattern.empty()) return HostError::Other;
  WIN32_FIND_DATAA entry{};
  HANDLE search = FindFirstFileA(pattern.c_str(), &entry);
  if (search == INVALID_HANDLE_VALUE) return lastHostError();
  names->clear();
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
  DWORD asked = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
  *count = 0;
  if (ReadFile(file, data, asked, &got, nullptr)) {
    *count = got;
    return HostError::None;
  }
  DWORD error = GetLastError();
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
  if (!SetFilePointerEx(file, zero, &position, FILE_CURRENT)) return lastHostError();
  if (!SetFilePointerEx(file, end, nullptr, FILE_BEGIN) || !SetEndOfFile(file)) {
    return lastHostError();
  }
  return SetFilePointerEx(file, position, nullptr, FILE_BEGIN) ? HostError::None : lastHostError();
}

HostError Win32System::close(int fd) {
  HANDLE file = handle(fd);
  if (file == nullptr) return HostError::BadDescriptor;
  handles_[static_cast<std::size_t>(fd)] = nullptr;
  return CloseHandle(file) ? HostError::None : lastHostError();
}

HostError Win32System::statDescriptor(int fd, FileInfo* info) {
  HANDLE file = handle(fd);
  if (file == nullptr || file == INVALID_HANDLE_VALUE) return HostError::BadDescriptor;
  return describe(file, info);
}

std::uint32_t Win32System::userId() { return 0; }

std::string Win32System::workingDirectory() {
  DWORD size = GetCurrentDirectoryA(0, nullptr);
  std::string path(size, '\0');
  DWORD length = GetCurrentDirectoryA(size, path.data());
  if (length == 0 || length >= size) return driveRoot(currentDrive());
  path.resize(length);
  std::replace(path.begin(), path.end(), '\\', '/');
  if (path.size() > 3 && path.back() == '/') path.pop_back();
  return path;
}

char Win32System::currentDrive() {
  char path[MAX_PATH + 1] = {};
  DWORD length = GetCurrentDirectoryA(sizeof path, path);
  bool drive = length >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0]));
  return drive ? static_cast<char>(std::toupper(static_cast<unsigned char>(path[0]))) : 'C';
}

std::string Win32System::driveRoot(char drive) {
  if (drive < 'A' || drive > 'Z') return {};
  if ((GetLogicalDrives() & (1u << (drive - 'A'))) == 0) return {};
  return std::string(1, drive) + ":/";
}

std::size_t Win32System::nameMax() { return 255; }

std::size_t Win32System::pathMax() { return MAX_PATH - 1; }

HostError Win32System::writeStream(int fd, const char* data, std::size_t size, std::size_t* count) {
  return writeHandle(handle(fd), data, size, count);
}

HostError Win32System::writeStreamWithoutWaiting(int fd, const char* data, std::size_t size,
                                                 std::size_t* count) {
  return writeHandleWithoutWaiting(handle(fd), data, size, count);
}

bool Win32System::writesMayWait(int fd) {
  HANDLE file = handle(fd);
  FileInfo info;
  return file == nullptr || file == INVALID_HANDLE_VALUE || describe(file, &info) != HostError::None ||
         !info.regular;
}

bool Win32System::isTerminal(int fd) { return isConsole(handle(fd)); }

// A process has one console at most, and the console tells no identity.
bool Win32System::sameTerminal(int fd, int other) { return isTerminal(fd) && isTerminal(other); }

HostError Win32System::openControllingTerminal(int* fd) {
  HANDLE console = CreateFileA("CONOUT$", GENERIC_READ | GENERIC_WRITE, SharedAccess, nullptr,
                               OPEN_EXISTING, 0, nullptr);
  if (console == INVALID_HANDLE_VALUE) return HostError::NoReader;
  if (!isConsole(console)) {
    CloseHandle(console);
    return HostError::NoReader;
  }
  *fd = adopt(console);
  return HostError::None;
}

void Win32System::closeTerminal(int fd) {
  HANDLE console = handle(fd);
  if (console == nullptr) return;
  handles_[static_cast<std::size_t>(fd)] = nullptr;
  CloseHandle(console);
}

int Win32System::terminalRows(int fd) {
  CONSOLE_SCREEN_BUFFER_INFO screen{};
  if (!GetConsoleScreenBufferInfo(handle(fd), &screen)) return 0;
  return screen.srWindow.Bottom - screen.srWindow.Top + 1;
}

bool Win32System::waitForKey(int fd, int milliseconds) {
  HANDLE input = handle(fd);
  std::int64_t deadline = monotonicMilliseconds() + milliseconds;
  HANDLE watched[2] = {input, breakEvent};
  DWORD count = breakEvent != nullptr ? 2 : 1;
  while (!keyWaiting(input)) {
    std::int64_t left = deadline - monotonicMilliseconds();
    if (left <= 0 || pendingSignal.load() != 0) return false;
    DWORD woke = WaitForMultipleObjects(count, watched, FALSE, static_cast<DWORD>(left));
    if (woke != WAIT_OBJECT_0) return false;
  }
  return true;
}

bool Win32System::discardKeysAndAwaitOne(int fd) {
  HANDLE input = handle(fd);
  FlushConsoleInputBuffer(input);
  HANDLE watched[2] = {input, breakEvent};
  DWORD count = breakEvent != nullptr ? 2 : 1;
  while (pendingSignal.load() == 0) {
    if (keyWaiting(input)) {
      INPUT_RECORD record{};
      DWORD got = 0;
      ReadConsoleInputA(input, &record, 1, &got);
      return true;
    }
    if (WaitForMultipleObjects(count, watched, FALSE, INFINITE) != WAIT_OBJECT_0) {
      return pendingSignal.load() == 0;
    }
  }
  return false;
}

// A console keeps no output that it has not shown, and has no way to bound
// a write: the bytes are written as any other.
void Win32System::discardUnshownOutput(int) {}

HostError Win32System::writeWithin(int fd, const char* data, std::size_t size, int,
                                   std::size_t* count) {
  return writeHandle(handle(fd), data, size, count);
}

std::int64_t Win32System::monotonicMilliseconds() {
  return static_cast<std::int64_t>(GetTickCount64());
}

void Win32System::sleepMilliseconds(int milliseconds) {
  if (breakEvent == nullptr) {
    Sleep(static_cast<DWORD>(milliseconds));
  } else if (pendingSignal.load() == 0) {
    WaitForSingleObject(breakEvent, static_cast<DWORD>(milliseconds));
  }
}

// The console has no job control: nothing stops the program but the program.
void Win32System::suspend() {}

bool Win32System::soundTone(int frequency, int milliseconds) {
  // Beep holds the caller for its length, so the run hears only the tone's start.
  Beep(static_cast<DWORD>(frequency), static_cast<DWORD>(std::min(milliseconds, 200)));
  return true;
}

}  // namespace tavrik
