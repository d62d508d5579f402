// LogGenerator: the lines of a host log with the variety of real hosts' logs,
// the same on every run. Each line starts with a 12-byte prefix, a time and a
// node ("14:02:33 N1 "). Out of every 100 of each kind (rounded):
//
// Sessions: 62 callers log on with "  User: <name> at <baud> baud" and 38
// with "NewUser: "; 8 give an " Alias: <handle>" line after it; 12 move no
// file at all; the others make 1 to 6 transfers. The line speed of the user
// line is the connect speed (2400 to 115200 baud, most from 14400 to 33600),
// except in 6 of the sessions with transfers, whose user line reports 300,
// 1200 or 2400 baud while the rates are those of the connect speed: about 4
// in 100 rows then have an efficiency of 1000 % or more.
//
// Names: 87 a first and a last name (5 to 20 characters), 12 one handle
// (1 to 8), 1 longer than the report's column (23 to 25). Protocols: every
// length from 1 to 12, most of them Zmodem; 1 is longer than the column.
//
// Transfers: the protocol line "Download [<protocol>] <file>" or
// "Upload (<protocol>) <file>", the bracket form and the parenthesis form
// half and half, uploads one in three; then "Downloads <kilobytes>
// kilobytes, <rate> cps" (or "Uploads "). In 30 of them both lines have a
// blank before the transfer word, as some hosts write them. The rate is any
// whole number: in 75 of them 55 % to 108 % of the connect speed's tenth, in
// 20 from 3 cps up to 55 %, in 5 from 108 % to 130 %, which makes tens of
// thousands of distinct pairs of rate and line speed in a large log. 1 in 64
// moves 0 kilobytes, 1 in 100 gives its rate with a decimal point, 1 in 50
// ends ", <n> errors" after the rate; 2 in 100 are aborted ("Download
// aborted ...") and have no transfer line.
//
// Other doings: after each transfer, activitiesAfterTransfer lines of other
// doings, one in five holding "lo" or "r:" (the scanner's anchors) without
// being any line it keeps; each session ends with a log-off line.
// The dense log is about one line in four a transfer, the sparse one about
// one in twenty.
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
  static constexpr int SparseActivities = 16;

  /// Every line speed that a user line may report.
  static const std::vector<int>& lineSpeeds();

  /// The next line, its prefix included and its line end left out.
  const std::string& nextLine();

 private:
  /// SplitMix64: a number from 0 to n - 1.
  int below(int n);
  int between(int low, int high) { return low + below(high - low + 1); }
  /// Whether a chance of percent in 100 comes up.
  bool percent(int percent) { return below(100) < percent; }
  template <class Array>
  auto pick(const Array& items) {
    return items[static_cast<std::size_t>(below(static_cast<int>(items.size())))];
  }
  /// One caller: the call, the user line, any transfers, the log-off.
  void addSession();
  std::string callerName();
  /// The protocol line in one of its two forms, then the transfer line.
  void addTransfer(int connectSpeed);
  std::string rateText(int connectSpeed);
  void addActivities();
  void addLine(const std::string& text);
  std::string prefix() const;

  int activitiesAfterTransfer_;
  std::uint64_t random_ = 1994;
  int second_ = (14 * 60 + 2) * 60;
  int node_ = 1;  // the caller's, in each prefix
  std::vector<std::string> lines_;  // the current session
  std::size_t next_ = 0;
};

}  // namespace tavrik
