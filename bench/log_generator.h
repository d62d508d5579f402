// LogGenerator: the lines of a realistic host log, the same on every run.
// Callers log on at line speeds from 2400 to 115200 baud, move files up and
// down and do other things between; about one line in four is a transfer
// (one in twenty in a sparse log), and every line is 30 to 60 bytes long, its
// 12-byte prefix and its CR LF included.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tavrik {

class LogGenerator {
 public:
  /// activitiesAfterTransfer lines of other doings follow each transfer.
  explicit LogGenerator(int activitiesAfterTransfer = 1)
      : activitiesAfterTransfer_(activitiesAfterTransfer) {}

  /// The activities after each transfer that make about one line in twenty a transfer.
  static constexpr int SparseActivities = 17;

  /// The next line, its prefix included and its line end left out.
  const std::string& nextLine();

 private:
  /// SplitMix64: a number from 0 to n - 1.
  int below(int n);
  int between(int low, int high) { return low + below(high - low + 1); }
  template <class Array>
  auto pick(const Array& items) {
    return items[static_cast<std::size_t>(below(static_cast<int>(items.size())))];
  }
  /// One caller: the call, the user line, one to five transfers, the log-off.
  void addSession();
  /// The protocol line in one of its two forms, then the transfer line.
  void addTransfer(int baud);
  void addLine(const std::string& text);
  std::string prefix() const;

  int activitiesAfterTransfer_;
  std::uint64_t random_ = 1994;
  int month_ = 12;
  int day_ = 23;
  int minute_ = 14 * 60 + 2;
  std::vector<std::string> lines_;  // the current session
  std::size_t next_ = 0;
};

}  // namespace tavrik
