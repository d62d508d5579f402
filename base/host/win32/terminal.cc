// The Windows host's standard streams and console.
#include <windows.h>

#include "base/errors/interrupts.h"
#include "base/host/win32/calls.h"
#include "base/host/win32/system_win32.h"

namespace tavrik {
namespace {

/// True when a key-down event waits in the console input; other events are dropped.
bool keyWaiting(HANDLE input) {
  INPUT_RECORD record{};
  DWORD count = 0;
  // Peeking leaves a key press in the buffer for whoever reads it next.
  while (PeekConsoleInputA(input, &record, 1, &count) && count == 1) {
    const KEY_EVENT_RECORD& key = record.Event.KeyEvent;
    // Event is a union: its key fields mean something only after the type has been tested.
    if (record.EventType == KEY_EVENT && isKeyPress(key.bKeyDown, key.wVirtualKeyCode)) return true;
    // The unwanted record must go, or the next peek would find it again and the input handle would
    // stay signalled.
    ReadConsoleInputA(input, &record, 1, &count);
  }
  return false;
}

}  // namespace

using namespace win32;

bool isKeyPress(bool down, unsigned short virtualKey) {
  switch (virtualKey) {
    case VK_SHIFT: case VK_CONTROL: case VK_MENU: case VK_LWIN: case VK_RWIN:
    case VK_CAPITAL: case VK_NUMLOCK: case VK_SCROLL: return false;
    // A key going up is no press either.
    default: return down;
  }
}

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
  // Doubt counts as waiting: only an open descriptor that describe finds to be a regular file
  // gives false.
  return file == nullptr || file == INVALID_HANDLE_VALUE || describe(file, &info) != HostError::None ||
         !info.regular;
}

bool Win32System::isTerminal(int fd) { return isConsole(handle(fd)); }

// A process has one console at most, and the console tells no identity.
bool Win32System::sameTerminal(int fd, int other) { return isTerminal(fd) && isTerminal(other); }

HostError Win32System::openControllingTerminal(int* fd) {
  // CONOUT$ reaches the console even when standard output is redirected.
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
  // Emptied so that adopt can reuse the slot and the destructor does not close the handle again.
  handles_[static_cast<std::size_t>(fd)] = nullptr;
  CloseHandle(console);
}

int Win32System::terminalRows(int fd) {
  CONSOLE_SCREEN_BUFFER_INFO screen{};
  if (!GetConsoleScreenBufferInfo(handle(fd), &screen)) return 0;
  // Both edges are inclusive: top 0 and bottom 24 make 25 rows. This is the visible window, not
  // the whole buffer.
  return screen.srWindow.Bottom - screen.srWindow.Top + 1;
}

bool Win32System::waitForKey(int fd, int milliseconds) {
  HANDLE input = handle(fd);
  std::int64_t deadline = monotonicMilliseconds() + milliseconds;
  // Input comes first, so WAIT_OBJECT_0 means input; without a breakEvent, count leaves the second
  // place out.
  HANDLE watched[2] = {input, breakEvent};
  DWORD count = breakEvent != nullptr ? 2 : 1;
  while (!keyWaiting(input)) {
    // Measured against a fixed deadline, so dropped events such as mouse moves do not lengthen the
    // wait. With 0 milliseconds, a key already waiting is still found.
    std::int64_t left = deadline - monotonicMilliseconds();
    if (left <= 0 || pendingSignal.load() != 0) return false;
    DWORD woke = WaitForMultipleObjects(count, watched, FALSE, static_cast<DWORD>(left));
    if (woke != WAIT_OBJECT_0) return false;
  }
  return true;
}

bool Win32System::discardKeysAndAwaitOne(int fd) {
  HANDLE input = handle(fd);
  // Keys typed before the call must not count as the answer.
  FlushConsoleInputBuffer(input);
  HANDLE watched[2] = {input, breakEvent};
  DWORD count = breakEvent != nullptr ? 2 : 1;
  while (pendingSignal.load() == 0) {
    if (keyWaiting(input)) {
      INPUT_RECORD record{};
      DWORD got = 0;
      // The key is consumed here, while waitForKey leaves it in the buffer.
      ReadConsoleInputA(input, &record, 1, &got);
      return true;
    }
    if (WaitForMultipleObjects(count, watched, FALSE, INFINITE) != WAIT_OBJECT_0) {
      // handleControlEvent calls noteSignal before it sets breakEvent, so the signal is looked at
      // after waking. A wait that fails with no signal pending returns true rather than looping.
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

}  // namespace tavrik
