// Running the built tavrik as a user runs it: in a directory of its own, with
// no standard input and its standard output and standard error collected.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <optional>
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
  std::string errors;  // standard error, every byte (POSIX runs only)
  int exitCode = -1;   // -1 when a signal ended it
  int signal = 0;
};

/// The user and group a run is started as (POSIX only).
struct Credentials {
  unsigned user;
  unsigned group;
};

/// How a run's process is set up, beyond a directory of its own and no standard input.
struct RunOptions {
  std::optional<Credentials> as;
  /// The largest file the run may write (RLIMIT_FSIZE, as `ulimit -f` sets it), in bytes.
  std::optional<std::uint64_t> fileSizeLimit;
  /// The most memory the run may take for its data (RLIMIT_DATA, as `ulimit -d` sets it), in bytes.
  std::optional<std::uint64_t> dataSizeLimit;
  /// Files (made or emptied) that take standard output or standard error,
  /// which is then not collected.
  std::string standardOutputFile;
  std::string standardErrorFile;
  /// Signals the run starts with ignored, as `nohup` or a background job of a script leaves them.
  std::vector<int> ignoredSignals;
  /// The directory below the sandbox's that the run starts in, entered part
  /// by part so that its path may be longer than the host takes (POSIX only).
  std::string workingDirectory;
  /// Removes that directory once the run has entered it, before tavrik starts.
  bool workingDirectoryRemoved = false;
  /// The most descriptors the run may have open (RLIMIT_NOFILE, as `ulimit -n` sets it).
  std::optional<std::uint64_t> openFileLimit;
  /// A file that standard input reads, in place of /dev/null (POSIX only).
  std::string standardInputFile;
};

/// A run of tavrik that is still going.
class RunningTavrik {
 public:
  RunningTavrik(const Sandbox& sandbox, const std::vector<std::string>& arguments,
                std::optional<Credentials> as = std::nullopt);
  RunningTavrik(const Sandbox& sandbox, const std::vector<std::string>& arguments,
                const RunOptions& options);
  ~RunningTavrik();
  RunningTavrik(const RunningTavrik&) = delete;
  RunningTavrik& operator=(const RunningTavrik&) = delete;

  pid_t pid() const { return pid_; }
  /// Reads standard output until it holds text; false when timeoutSeconds pass first.
  bool waitForOutput(const std::string& text, int timeoutSeconds = 60);
  /// Waits until the run sleeps and has slept for a tenth of a second, as in a read that
  /// waits for more of its log; false when timeoutSeconds pass first. Linux only: it looks at /proc.
  bool waitUntilAsleep(int timeoutSeconds = 60);
  /// Reads at least bytes of standard output, then closes the reading end, as `head -c` does.
  void closeOutputAfter(std::size_t bytes, int timeoutSeconds = 60);
  /// Waits for the end without reading standard output, as a reader that
  /// stopped reading would; false when timeoutSeconds pass first (POSIX only).
  bool endsUnread(int timeoutSeconds);
  /// Waits for the end (killing the run after timeoutSeconds) and collects it.
  RunResult finish(int timeoutSeconds = 60);

 private:
  using Deadline = std::chrono::steady_clock::time_point;
  /// Reads what standard output has; false at its end or once the deadline has passed.
  bool readSome(Deadline deadline);
  int waitForExit(Deadline deadline);

  pid_t pid_ = -1;
#ifdef _WIN32
  void* process_ = nullptr;
  void* output_ = nullptr;
#else
  /// Takes what standard error has; closes it at its end.
  void readErrors();
  /// Reads standard error to its end, or until the deadline.
  void drainErrors(Deadline deadline);

  int output_ = -1;
  int errors_ = -1;
  std::string collectedErrors_;
  int status_ = 0;  // the wait status, once finished_
#endif
  std::string collected_;
  bool finished_ = false;
};

/// The writing end of a FIFO that a run reads as its log, fed as the test goes (POSIX only).
class FifoFeed {
 public:
  /// Makes the FIFO at path.
  explicit FifoFeed(const std::string& path);
  ~FifoFeed();
  FifoFeed(const FifoFeed&) = delete;
  FifoFeed& operator=(const FifoFeed&) = delete;

  /// Opens the writing end once a reader has the FIFO open; false when timeoutSeconds pass first.
  bool open(int timeoutSeconds = 60);
  void write(const std::string& bytes);
  /// The reader then meets the end of the data.
  void close();

 private:
  std::string path_;
  int fd_ = -1;
};

/// The program and its arguments that start tavrik: TAVRIK_COMMAND, which puts the
/// emulator before the binary when it is built for another processor.
std::vector<std::string> tavrikCommand();

/// Runs tavrik in sandbox's directory with the arguments and waits for it.
RunResult runTavrik(const Sandbox& sandbox, const std::vector<std::string>& arguments = {});

/// The exact console bytes of the closing banner.
std::string closingBanner();
/// The exact console bytes of the start banner.
std::string startBanner();
/// Replaces the error report's address, which names the failing step, by "XXXX:XXXX".
std::string maskAddress(std::string output);
/// What a shell command writes on its standard output (POSIX hosts only).
std::string commandOutput(const std::string& command);

}  // namespace tavrik::testing
