#include "tests/e2e/harness.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>

#include "report/layout.h"

namespace tavrik::testing {

Sandbox::Sandbox() {
  std::string pattern = (std::filesystem::temp_directory_path() / "tavrik-e2e-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  directory_ = pattern;
}

Sandbox::~Sandbox() {
  std::error_code ignored;
  std::filesystem::permissions(directory_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(directory_, ignored);
}

void Sandbox::write(const std::string& name, const std::string& bytes) const {
  std::ofstream out(path(name), std::ios::binary | std::ios::trunc);
  out << bytes;
}

std::string Sandbox::read(const std::string& name) const {
  std::ifstream in(path(name), std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

bool Sandbox::exists(const std::string& name) const {
  return std::filesystem::exists(std::filesystem::symlink_status(path(name)));
}

RunningTavrik::RunningTavrik(const Sandbox& sandbox, const std::vector<std::string>& arguments) {
  int pipeEnds[2];
  if (pipe2(pipeEnds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  std::vector<std::string> argv{TAVRIK_BINARY};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  pid_ = fork();
  if (pid_ == 0) {
    setsid();  // no controlling terminal: nothing reaches the developer's screen
    if (chdir(sandbox.directory().c_str()) != 0) _exit(127);
    int none = open("/dev/null", O_RDONLY);
    dup2(none, 0);
    dup2(pipeEnds[1], 1);
    std::vector<char*> pointers;
    for (auto& a : argv) pointers.push_back(a.data());
    pointers.push_back(nullptr);
    execv(pointers[0], pointers.data());
    _exit(127);
  }
  close(pipeEnds[1]);
  output_ = pipeEnds[0];
}

RunningTavrik::~RunningTavrik() {
  if (!finished_) {
    kill(pid_, SIGKILL);
    finish(1);
  }
}

RunResult RunningTavrik::finish(int timeoutSeconds) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
  char buffer[65536];
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                    deadline - std::chrono::steady_clock::now()).count();
    if (left <= 0) {
      kill(pid_, SIGKILL);
      left = 1000;
    }
    struct pollfd watch {output_, POLLIN, 0};
    if (poll(&watch, 1, static_cast<int>(left)) <= 0) continue;
    ssize_t n = read(output_, buffer, sizeof buffer);
    if (n <= 0) break;
    collected_.append(buffer, static_cast<std::size_t>(n));
  }
  close(output_);
  int status = 0;
  waitpid(pid_, &status, 0);
  finished_ = true;
  RunResult result;
  result.output = collected_;
  if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  return result;
}

RunResult runTavrik(const Sandbox& sandbox, const std::vector<std::string>& arguments) {
  RunningTavrik run(sandbox, arguments);
  return run.finish();
}

std::string closingBanner() {
  return "\xFE Tavrik v1.02a \r\n  " + std::string(FooterText) + "\r\n  Session Completed.\r\n";
}

std::string startBanner() {
  return "\xFE Tavrik v1.02a \r\n  " + std::string(FooterText) + "\r\n";
}

std::string maskAddress(std::string output) {
  static const std::regex address("[0-9A-F]{4}:[0-9A-F]{4}");
  return std::regex_replace(output, address, "XXXX:XXXX");
}

}  // namespace tavrik::testing
