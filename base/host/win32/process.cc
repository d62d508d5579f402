// The Windows host's process: the console's modes, its control events,
// the handles of the run, the clock and the tone.
#include <windows.h>

#include <algorithm>
#include <csignal>

#include "base/errors/interrupts.h"
#include "base/host/win32/calls.h"
#include "base/host/win32/system_win32.h"

namespace tavrik {
namespace {

using win32::breakEvent;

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

}  // namespace

using namespace win32;

int signalOfControlEvent(unsigned long event) {
  return event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT ? SIGINT : SIGTERM;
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
