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

}  // namespace tavrik::testing
