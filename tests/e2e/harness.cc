/*
 * Gives end-to-end tests a scratch directory to fill and inspect, a blocking way to run tavrik in
 * it, and the banner text to compare with its output. File names are joined to the sandbox's
 * directory, and bytes pass in binary mode so that line endings survive. The directory must
 * outlive the run.
 */
#include "tests/e2e/harness.h"

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>

#include "report/layout.h"
#include "tests/temporary_directory.h"

namespace tavrik::testing {

Sandbox::Sandbox() : directory_(makeTemporaryDirectory("tavrik-e2e-")) {
  if (directory_.empty()) throw std::runtime_error("no temporary directory");
}

Sandbox::~Sandbox() {
  std::error_code ignored;
  // A test may have taken away the owner's rights, without which the entries cannot be removed;
  // errors are dropped because a destructor must not throw.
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
  // Does not follow links, so a dangling symlink still counts as existing.
  return std::filesystem::exists(std::filesystem::symlink_status(path(name)));
}

std::vector<std::string> tavrikCommand() {
  std::vector<std::string> words;
  std::istringstream command(TAVRIK_COMMAND);
  // Splits at whitespace only; quotes do not group words.
  for (std::string word; command >> word;) words.push_back(word);
  return words;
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
  // Matches uppercase hex only: 01AF:00C2 is masked, 01af:00c2 is not.
  static const std::regex address("[0-9A-F]{4}:[0-9A-F]{4}");
  return std::regex_replace(output, address, "XXXX:XXXX");
}

}  // namespace tavrik::testing
