// Runs of tavrik on a POSIX host: fork, exec, a pipe for standard output, FIFOs.
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>

#include "tests/e2e/harness.h"

namespace tavrik::testing {

namespace {

// Without credentials `as` stays empty, so the run keeps the test's own user.
RunOptions asUser(std::optional<Credentials> as) {
  RunOptions options;
  options.as = as;
  return options;
}

/// Enters the directories of a relative path one by one, as no single call could
/// enter a path longer than the host takes.
bool enterParts(const std::string& path) {
  std::size_t start = 0;
  while (start < path.size()) {
    // The last part has no slash after it, so npos is cut to the path's size: for "a/bc" the parts
    // end at 1 and 4, and start then becomes 5, which ends the loop. An empty part, as in "a//b",
    // is passed over.
    std::size_t end = std::min(path.find('/', start), path.size());
    if (end > start && chdir(path.substr(start, end - start).c_str()) != 0) return false;
    start = end + 1;
  }
  return true;
}

/// Puts a file (made or emptied) on descriptor fd of the child.
void redirect(const std::string& path, int fd) {
  int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // _exit rather than exit: the child holds a copy of the test's buffers and exit handlers, which
  // must not run twice.
  if (file < 0 || dup2(file, fd) < 0) _exit(127);
  close(file);
}

}  // namespace

RunningTavrik::RunningTavrik(const Sandbox& sandbox, const std::vector<std::string>& arguments,
                             std::optional<Credentials> as)
    : RunningTavrik(sandbox, arguments, asUser(as)) {}

RunningTavrik::RunningTavrik(const Sandbox& sandbox, const std::vector<std::string>& arguments,
                             const RunOptions& options) {
  const std::optional<Credentials>& as = options.as;
  int pipeEnds[2];
  int errorEnds[2];
  // O_CLOEXEC keeps these ends out of other programs the test starts. The copies dup2 makes on 1
  // and 2 do not carry the flag, so they outlive execv.
  if (pipe2(pipeEnds, O_CLOEXEC) != 0 || pipe2(errorEnds, O_CLOEXEC) != 0) {
    throw std::runtime_error("pipe failed");
  }
  std::vector<std::string> argv = tavrikCommand();
  if (as) {
    // Another user may not reach the build tree: it runs a copy in the sandbox.
    argv.back() = sandbox.path("tavrik-copy");
    // A sandbox may see several such runs, so a copy left by an earlier one is overwritten.
    std::filesystem::copy_file(TAVRIK_BINARY, argv.back(),
                               std::filesystem::copy_options::overwrite_existing);
    // Everything but writing by group and others: 0777 without 0020 and 0002 is 0755, so the other
    // user can run the copy but not change it.
    std::filesystem::permissions(argv.back(), std::filesystem::perms::all &
                                              ~std::filesystem::perms::others_write &
                                              ~std::filesystem::perms::group_write);
  }
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  pid_ = fork();
  if (pid_ == 0) {
    setsid();  // no controlling terminal: nothing reaches the developer's screen
    // The user goes last: once setuid has given up root, the groups could no longer be changed.
    // Status 126 tells this failure from the other setup steps, which end with 127.
    if (as && (setgroups(0, nullptr) != 0 || setgid(as->group) != 0 || setuid(as->user) != 0)) {
      _exit(126);
    }
    // Entered after the change of user, so the directory's permissions are checked against the
    // user the run has.
    if (chdir(sandbox.directory().c_str()) != 0) _exit(127);
    if (!enterParts(options.workingDirectory)) _exit(127);
    if (options.workingDirectoryRemoved && rmdir(sandbox.path(options.workingDirectory).c_str()) != 0) {
      _exit(127);
    }
    const char* input = options.standardInputFile.empty() ? "/dev/null" : options.standardInputFile.c_str();
    int none = open(input, O_RDONLY);
    dup2(none, 0);
    dup2(pipeEnds[1], 1);
    dup2(errorEnds[1], 2);
    // The files replace the pipe on 1 or 2. The loop below closes the remaining copies of the
    // writing ends, so the test meets the end of that pipe with nothing collected.
    if (!options.standardOutputFile.empty()) redirect(options.standardOutputFile, 1);
    if (!options.standardErrorFile.empty()) redirect(options.standardErrorFile, 2);
    // An ignored signal stays ignored across execv, where a handler would be reset. The :: is
    // needed because the loop variable hides the function.
    for (int signal : options.ignoredSignals) ::signal(signal, SIG_IGN);
    // No descriptor of the test's own (one that ctest passes on) reaches the run.
    for (int fd = 3; fd < 1024; ++fd) close(fd);
    // Soft and hard limit are set alike, so a run without privileges cannot raise its own. Limits
    // outlast execv.
    if (options.fileSizeLimit) {
      struct rlimit limit {*options.fileSizeLimit, *options.fileSizeLimit};
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(127);
    }
    if (options.dataSizeLimit) {
      struct rlimit limit {*options.dataSizeLimit, *options.dataSizeLimit};
      if (setrlimit(RLIMIT_DATA, &limit) != 0) _exit(127);
    }
    if (options.openFileLimit) {
      struct rlimit limit {*options.openFileLimit, *options.openFileLimit};
      if (setrlimit(RLIMIT_NOFILE, &limit) != 0) _exit(127);
    }
    std::vector<char*> pointers;
    for (auto& a : argv) pointers.push_back(a.data());
    pointers.push_back(nullptr);
    execv(pointers[0], pointers.data());
    // Reached only when execv fails; finish() then reports 127, as a shell does for a command it
    // cannot find.
    _exit(127);
  }
  // The test must give up its own writing ends: while one is open, the reading ends never meet the
  // end of the data.
  close(pipeEnds[1]);
  close(errorEnds[1]);
  output_ = pipeEnds[0];
  errors_ = errorEnds[0];
}

RunningTavrik::~RunningTavrik() {
  // A run that has been waited for may have left its pid to another process, so only an unfinished
  // one is killed. finish() then reaps it and closes the pipes.
  if (!finished_) {
    kill(pid_, SIGKILL);
    finish(1);
  }
}

// Watches both pipes at once, as a run blocked on a full standard error would never get on with
// its standard output. It returns after one piece of standard output; errors alone keep it
// waiting.
bool RunningTavrik::readSome(Deadline deadline) {
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                    deadline - std::chrono::steady_clock::now()).count();
    if (output_ < 0 || left <= 0) return false;
    struct pollfd watch[2] = {{output_, POLLIN, 0}, {errors_, POLLIN, 0}};
    int ready = poll(watch, errors_ >= 0 ? 2 : 1, static_cast<int>(left));
    if (ready < 0 && errno != EINTR) return false;
    // A time-out or an interrupting signal goes round again, where the time left is worked out
    // anew.
    if (ready <= 0) continue;
    if (errors_ >= 0 && watch[1].revents != 0) readErrors();
    // Compared with 0 and not with POLLIN: a closed pipe may report POLLHUP alone, and the read
    // below then returns 0 for the end.
    if (watch[0].revents == 0) continue;
    char buffer[65536];
    ssize_t n = read(output_, buffer, sizeof buffer);
    if (n <= 0) return false;
    collected_.append(buffer, static_cast<std::size_t>(n));
    return true;
  }
}

void RunningTavrik::readErrors() {
  char buffer[4096];
  // Called once poll has reported something, so this read does not block.
  ssize_t n = read(errors_, buffer, sizeof buffer);
  if (n > 0) {
    collectedErrors_.append(buffer, static_cast<std::size_t>(n));
  } else {
    close(errors_);
    errors_ = -1;
  }
}

void RunningTavrik::drainErrors(Deadline deadline) {
  while (errors_ >= 0) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                    deadline - std::chrono::steady_clock::now()).count();
    if (left <= 0) break;
    struct pollfd watch {errors_, POLLIN, 0};
    if (poll(&watch, 1, static_cast<int>(left)) > 0) readErrors();
  }
  // A process that inherited standard error may hold it open beyond the deadline; the pipe is
  // closed all the same.
  if (errors_ >= 0) close(errors_);
  errors_ = -1;
}

bool RunningTavrik::waitForOutput(const std::string& text, int timeoutSeconds) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
  // Searches everything collected since the start, so text that came earlier counts at once and
  // text split over two reads is still found.
  while (collected_.find(text) == std::string::npos) {
    if (!readSome(deadline)) return false;
  }
  return true;
}

bool RunningTavrik::waitUntilAsleep(int timeoutSeconds) {
  using Clock = std::chrono::steady_clock;
  // A wait on its own outlasts this; a run under an emulator may sleep for a moment anywhere.
  constexpr auto Settled = std::chrono::milliseconds(100);
  auto deadline = Clock::now() + std::chrono::seconds(timeoutSeconds);
  std::string statPath = "/proc/" + std::to_string(pid_) + "/stat";
  std::optional<Clock::time_point> asleepSince;
  while (Clock::now() < deadline) {
    std::ifstream in(statPath);
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // "pid (name) state ...": the name may hold blanks and parentheses.
    std::size_t name = stat.rfind(')');
    // In "12 (a) b) S 1" the last parenthesis closes the name, and the state stands two places on.
    // A run that is gone leaves the text empty, which counts as not asleep.
    if (name != std::string::npos && name + 2 < stat.size() && stat[name + 2] == 'S') {
      if (!asleepSince) asleepSince = Clock::now();
      if (Clock::now() - *asleepSince >= Settled) return true;
    } else {
      // Any other state starts the tenth of a second again.
      asleepSince.reset();
    }
    usleep(1000);
  }
  return false;
}

void RunningTavrik::closeOutputAfter(std::size_t bytes, int timeoutSeconds) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
  // One read takes up to 65536 bytes, so more than the number asked for may be collected.
  while (collected_.size() < bytes && readSome(deadline)) {
  }
  close(output_);
  // With -1 here readSome() returns false at once, so finish() goes straight on to standard error.
  output_ = -1;
}

int RunningTavrik::waitForExit(Deadline deadline) {
  // A process can be reaped only once, so the status kept by an earlier wait, here or in
  // endsUnread(), is given back.
  if (finished_) return status_;
  while (waitpid(pid_, &status_, WNOHANG) != pid_) {
    if (std::chrono::steady_clock::now() >= deadline) {
      kill(pid_, SIGKILL);
      waitpid(pid_, &status_, 0);
      break;
    }
    usleep(10000);
  }
  finished_ = true;
  return status_;
}

bool RunningTavrik::endsUnread(int timeoutSeconds) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
  while (waitpid(pid_, &status_, WNOHANG) != pid_) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    usleep(1000);
  }
  // The pipes stay open: finish() can still collect what the run left in them.
  finished_ = true;
  return true;
}

RunResult RunningTavrik::finish(int timeoutSeconds) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
  while (readSome(deadline)) {
  }
  // The loop above stops at the end of the output or at the deadline; only the deadline calls for
  // a kill. What the killed run had written is then read, with a fresh second for each piece.
  if (output_ >= 0 && std::chrono::steady_clock::now() >= deadline) {
    kill(pid_, SIGKILL);
    while (readSome(std::chrono::steady_clock::now() + std::chrono::seconds(1))) {
    }
  }
  if (output_ >= 0) close(output_);
  output_ = -1;
  // Standard error gets at least a second, even when the deadline has gone by.
  drainErrors(std::max(deadline, std::chrono::steady_clock::now() + std::chrono::seconds(1)));
  int status = waitForExit(deadline + std::chrono::seconds(1));
  RunResult result;
  result.output = collected_;
  result.errors = collectedErrors_;
  // After a signal neither value is an exit status, so exitCode keeps its -1 and only signal is
  // set.
  if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  return result;
}

FifoFeed::FifoFeed(const std::string& path) : path_(path) {
  if (mkfifo(path.c_str(), 0644) != 0) throw std::runtime_error("mkfifo failed");
  signal(SIGPIPE, SIG_IGN);  // a run that ends early must not end the test with it
}

FifoFeed::~FifoFeed() { close(); }

bool FifoFeed::open(int timeoutSeconds) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
  // Without a reader a non-blocking open fails with ENXIO; a blocking one would wait for ever.
  while ((fd_ = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC)) < 0) {
    // ENXIO alone means that no reader is there yet; any other error would not pass with waiting.
    if (errno != ENXIO || std::chrono::steady_clock::now() >= deadline) return false;
    usleep(10000);
  }
  // Back to blocking, so that a write to a full FIFO waits for a slow reader and does not fail
  // with EAGAIN.
  fcntl(fd_, F_SETFL, fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
  return true;
}

void FifoFeed::write(const std::string& bytes) {
  for (std::size_t done = 0; done < bytes.size();) {
    ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
    // With SIGPIPE ignored by the constructor, a reader that has gone shows here as a failed
    // write.
    if (n <= 0) throw std::runtime_error("the reader of the FIFO went away");
    done += static_cast<std::size_t>(n);
  }
}

std::string commandOutput(const std::string& command) {
  std::string text;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    while (std::size_t n = fread(buffer, 1, sizeof buffer, pipe)) text.append(buffer, n);
    pclose(pipe);
  }
  return text;
}

void FifoFeed::close() {
  if (fd_ >= 0) ::close(fd_);
  // Makes a second call harmless, as the destructor closes again after a test has done so.
  fd_ = -1;
}

}  // namespace tavrik::testing
