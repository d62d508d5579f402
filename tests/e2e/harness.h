// Running the built tavrik as a user runs it: in a directory of its own, with
// no standard input and its standard output collected.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace tavrik::testing {

/// A temporary directory, removed with everything in it at the end.
class Sandbox {
 public:
  Sandbox();
  ~Sandbox();
  Sandbox(const Sandbox&) = delete;
  Sandbox& operator=(const Sandbox&) = delete;

  const std::string& directory() const { return directory_; }
  std::string path(const std::string& name) const { return directory_ + "/" + name; }
  void write(const std::string& name, const std::string& bytes) const;
  std::string read(const std::string& name) const;
  bool exists(const std::string& name) const;

 private:
  std::string directory_;
};

/// What a finished run left.
struct RunResult {
  std::string output;  // standard output, every byte
  int exitCode = -1;   // -1 when a signal ended it
  int signal = 0;
};

/// A run of tavrik that is still going.
class RunningTavrik {
 public:
  RunningTavrik(const Sandbox& sandbox, const std::vector<std::string>& arguments);
  ~RunningTavrik();
  RunningTavrik(const RunningTavrik&) = delete;
  RunningTavrik& operator=(const RunningTavrik&) = delete;

  pid_t pid() const { return pid_; }
  /// Waits for the end (killing the run after timeoutSeconds) and collects it.
  RunResult finish(int timeoutSeconds = 60);

 private:
  pid_t pid_ = -1;
  int output_ = -1;
  std::string collected_;
  bool finished_ = false;
};

/// Runs tavrik in sandbox's directory with the arguments and waits for it.
RunResult runTavrik(const Sandbox& sandbox, const std::vector<std::string>& arguments = {});

/// The exact console bytes of the closing banner.
std::string closingBanner();
/// The exact console bytes of the start banner.
std::string startBanner();
/// Replaces the error report's address, which names the failing step, by "XXXX:XXXX".
std::string maskAddress(std::string output);

}  // namespace tavrik::testing
