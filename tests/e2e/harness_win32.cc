// Runs of tavrik on Windows: CreateProcess with standard output on a pipe.
#include <windows.h>

#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <thread>

#include "tests/e2e/harness.h"

namespace tavrik::testing {
namespace {

/// One argument as the C runtime's parser takes it back: quoted when it holds
/// blanks, tabs or quotes, with backslashes before a quote doubled.
std::string argumentText(const std::string& argument) {
  // An empty argument must be quoted too, or it would vanish from the command line.
  if (!argument.empty() && argument.find_first_of(" \t\"") == std::string::npos) return argument;
  std::string text = "\"";
  std::size_t backslashes = 0;
  for (char c : argument) {
    if (c == '\\') {
      // Held back until the next character shows whether they stand before a quote.
      ++backslashes;
      continue;
    }
    // One backslash before a quote becomes three: two stand for the backslash, the third escapes
    // the quote. Before any other character the count stays as it was.
    text.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
    backslashes = 0;
    text += c;
  }
  text.append(2 * backslashes, '\\');
  return text + "\"";
}

/// The program under test. The build tree's path is one of the build host, so
/// it is found from this test's own place: the tests sit one level below it.
std::string programPath() {
  char self[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, self, sizeof self);
  std::filesystem::path program = std::filesystem::path(TAVRIK_BINARY).filename();
  // Dropping the file name and then one directory takes C:\b\tests\t.exe to C:\b, where the
  // program is looked for. Only the file name of TAVRIK_BINARY is used.
  return (std::filesystem::path(self).parent_path().parent_path() / program).string();
}

/// A handle that the run inherits: path opened for reading, or made (or emptied) for writing.
HANDLE inheritable(const std::string& path, bool writing) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  // The test opens the file, not the run, so a relative path counts from the test's current
  // directory. Sharing lets others open it while the run still holds it.
  return CreateFileA(path.c_str(), writing ? GENERIC_WRITE : GENERIC_READ,
                     FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                     writing ? CREATE_ALWAYS : OPEN_EXISTING, 0, nullptr);
}

}  // namespace

RunningTavrik::RunningTavrik(const Sandbox& sandbox, const std::vector<std::string>& arguments,
                             std::optional<Credentials> as)
    : RunningTavrik(sandbox, arguments, [&] {
        RunOptions options;
        options.as = as;
        return options;
      }()) {}

RunningTavrik::RunningTavrik(const Sandbox& sandbox, const std::vector<std::string>& arguments,
                             const RunOptions& options) {
  if (options.as || options.fileSizeLimit || options.dataSizeLimit) {
    throw std::runtime_error("another user and size limits are for POSIX runs only");
  }
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE reading = nullptr, writing = nullptr;
  if (!CreatePipe(&reading, &writing, &inherit, 0)) throw std::runtime_error("CreatePipe failed");
  // CreatePipe made both ends inheritable; the reading end is for the test alone.
  SetHandleInformation(reading, HANDLE_FLAG_INHERIT, 0);
  std::string program = programPath();
  // The command line starts with the program itself, as the run's parser takes the first word for
  // its name.
  std::string commandLine = argumentText(program);
  for (const std::string& argument : arguments) {
    commandLine.append(1, ' ').append(argumentText(argument));
  }
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = inheritable("NUL", false);
  startup.hStdOutput = options.standardOutputFile.empty()
                           ? writing : inheritable(options.standardOutputFile, true);
  // Without a file, errors go where the test's own go, so RunResult::errors stays empty here.
  startup.hStdError = options.standardErrorFile.empty()
                          ? GetStdHandle(STD_ERROR_HANDLE)
                          : inheritable(options.standardErrorFile, true);
  PROCESS_INFORMATION started{};
  // Inheriting must be on for the standard handles to reach the run. In a process group of its
  // own, the run can be sent console events by its pid without the test getting them.
  BOOL ok = CreateProcessA(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                           CREATE_NEW_PROCESS_GROUP, nullptr, sandbox.directory().c_str(),
                           &startup, &started);
  CloseHandle(startup.hStdInput);
  if (startup.hStdOutput != writing) CloseHandle(startup.hStdOutput);
  if (!options.standardErrorFile.empty()) CloseHandle(startup.hStdError);
  // The run has its own copy by now. Were this one kept, the pipe would not break at the run's end
  // and readSome() would wait until its deadline.
  CloseHandle(writing);
  if (!ok) {
    CloseHandle(reading);
    throw std::runtime_error("CreateProcess failed for " + program);
  }
  CloseHandle(started.hThread);
  // Kept open until the destructor, as the wait and the exit code both need it.
  process_ = started.hProcess;
  pid_ = static_cast<pid_t>(started.dwProcessId);
  output_ = reading;
}

RunningTavrik::~RunningTavrik() {
  if (!finished_) {
    TerminateProcess(process_, 1);
    finish(1);
  }
  // Closed last, since finish() still waits on this handle.
  CloseHandle(process_);
}

bool RunningTavrik::readSome(Deadline deadline) {
  while (output_ != nullptr && std::chrono::steady_clock::now() < deadline) {
    DWORD waiting = 0;
    // Looks without taking anything, so that ReadFile is called only when bytes are there and
    // cannot block past the deadline. The call fails once the writing end is closed and the pipe
    // is empty, which is the end of the output.
    if (!PeekNamedPipe(output_, nullptr, 0, nullptr, &waiting, nullptr)) return false;
    if (waiting == 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      continue;
    }
    char buffer[65536];
    DWORD got = 0;
    if (!ReadFile(output_, buffer, sizeof buffer, &got, nullptr) || got == 0) return false;
    collected_.append(buffer, got);
    return true;
  }
  return false;
}

bool RunningTavrik::waitForOutput(const std::string& text, int timeoutSeconds) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
  while (collected_.find(text) == std::string::npos) {
    if (!readSome(deadline)) return false;
  }
  return true;
}

int RunningTavrik::waitForExit(Deadline deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                  deadline - std::chrono::steady_clock::now()).count();
  // A deadline already passed counts as 0: as a DWORD, -1 would be 4294967295, which is INFINITE.
  if (WaitForSingleObject(process_, static_cast<DWORD>(std::max<long long>(left, 0))) !=
      WAIT_OBJECT_0) {
    TerminateProcess(process_, 1);
    // TerminateProcess returns before the process is gone; without this wait the exit code could
    // still read as STILL_ACTIVE.
    WaitForSingleObject(process_, INFINITE);
  }
  finished_ = true;
  DWORD code = 0;
  GetExitCodeProcess(process_, &code);
  // Codes with the top bit set come out negative: 0xC0000005, an access violation, gives
  // -1073741819. A run ended above gives 1, and signal stays 0.
  return static_cast<int>(code);
}

RunResult RunningTavrik::finish(int timeoutSeconds) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
  while (readSome(deadline)) {
  }
  if (output_ != nullptr) CloseHandle(output_);
  // Marks the pipe as closed, so that a later readSome() returns false without touching the
  // handle.
  output_ = nullptr;
  RunResult result;
  // The run may need a moment to end after its last output, so it gets a second beyond the
  // deadline.
  result.exitCode = waitForExit(deadline + std::chrono::seconds(1));
  result.output = collected_;
  return result;
}

}  // namespace tavrik::testing
