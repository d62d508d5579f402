// A fresh directory for a test, on any host.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <system_error>

namespace tavrik::testing {

/// Makes a new directory prefix + a unique suffix in the host's temporary
/// directory; the empty text when none can be made.
inline std::string makeTemporaryDirectory(const std::string& prefix) {
  namespace fs = std::filesystem;
  std::error_code error;
  fs::path base = fs::temp_directory_path(error);
  if (error) return {};
  auto seed = std::chrono::steady_clock::now().time_since_epoch().count();
  for (long attempt = 0; attempt < 1000; ++attempt) {
    fs::path candidate = base / (prefix + std::to_string(seed) + "-" + std::to_string(attempt));
    if (fs::create_directory(candidate, error)) return candidate.string();
    if (error) return {};
  }
  return {};
}

/// A fresh temporary directory that is the working directory while it lives,
/// so that relative names land in it; the earlier one comes back at the end.
class TemporaryWorkingDirectory {
 public:
  TemporaryWorkingDirectory() = default;
  TemporaryWorkingDirectory(const TemporaryWorkingDirectory&) = delete;
  TemporaryWorkingDirectory& operator=(const TemporaryWorkingDirectory&) = delete;
  ~TemporaryWorkingDirectory() {
    if (path_.empty()) return;
    std::error_code error;
    std::filesystem::current_path(previous_, error);
    std::filesystem::remove_all(path_, error);
  }

  /// Makes the directory and enters it; the empty text when none can be made.
  const std::string& enter(const std::string& prefix) {
    path_ = makeTemporaryDirectory(prefix);
    if (path_.empty()) return path_;
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(path_);
    return path_;
  }

 private:
  std::string path_;
  std::filesystem::path previous_;
};

}  // namespace tavrik::testing
