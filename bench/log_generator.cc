/*
 * Makes up an endless host log, one caller's session at a time. nextLine hands out the stored
 * lines and, when they run out, has addSession build the next session: the connect line, the user
 * line, transfers or other activities, and the logoff. All lines pass through addLine, which moves
 * a running clock and puts time and node in front. Random numbers come from one state that below
 * advances, so a draw added, removed or moved changes the choices after it.
 */
#include "bench/log_generator.h"

#include <array>
#include <cstdio>
#include <string_view>

namespace tavrik {
namespace {

// Connect speeds, the usual ones listed more than once.
constexpr std::array<int, 20> ConnectSpeeds{2400,  9600,  14400, 14400, 16800, 19200, 21600,
                                            24000, 26400, 26400, 28800, 28800, 28800, 31200,
                                            33600, 33600, 33600, 38400, 57600, 115200};
// What a user line reports when the modem misreports the line speed.
constexpr std::array<int, 3> MisreportedSpeeds{300, 1200, 2400};
// The array size must match the list: a shorter list still compiles and leaves empty names at the
// end. Joined with a blank, the pairs run from 5 characters (JO NG) to 20 (HANS-PETER OSTERHOLM).
constexpr std::array<std::string_view, 24> FirstNames{
    "JOHN",   "SUSAN", "MAX",    "BOB",      "ALICE", "KEN",     "MARIA",    "PETE",
    "LINDA",  "TOM",   "JO",     "ERIC",     "AL",    "BEATRIX", "CHRISTOPH", "DAVE",
    "EVELYN", "FRANK", "GRETA",  "HANS-PETER", "IAN", "JULIA",   "KLAUS",    "WOLFGANG"};
constexpr std::array<std::string_view, 24> LastNames{
    "DOE",    "SMITH",  "POWER",    "MILLER", "WONG",    "KOWALSKI", "HILL",   "YOUNG",
    "FOX",    "BAKER",  "NG",       "LARSEN", "O'NEILL", "SCHMIDT",  "NGUYEN", "ANDERSON",
    "BROWN",  "MUELLER", "JOHANSSON", "LEE",  "WEBER",   "MACDONALD", "ROSSI", "OSTERHOLM"};
// Names of a single word, 1 to 8 characters long; they serve both as caller names and on alias
// lines.
constexpr std::array<std::string_view, 10> Handles{"Z",     "JD",    "ACE",    "NEO",    "RAZOR",
                                                   "BYTE",  "SYSOP", "KILROY", "PHREAK", "DARKSTAR"};
// Each has 23 to 25 characters, more than the longest pair of first and last name.
constexpr std::array<std::string_view, 6> LongNames{
    "MAXIMILIAN VANDERBERGHE", "BARTHOLOMEW WINTERBOTTOM",  "ALEXANDRA KONSTANTINOVA",
    "JEAN-BAPTISTE DELACROIX", "CHRISTOPHER MONTGOMERY JR", "ANNE-KATHRIN OSTERHAMMEL"};
// Every length from 1 to 9; the usual ones listed more than once.
constexpr std::array<std::string_view, 20> Protocols{
    "Zmodem", "Zmodem", "Zmodem", "Zmodem", "Zmodem",  "Zmodem",  "Ymodem-G", "Xmodem",    "Ymodem", "Kermit",
    "Z",      "ZM",     "Zap",    "Puma",   "HSLnk",   "ZedZap",  "BiModem",  "Xmodem-1K", "SEAlink", "Ymodem-G"};
// Longer than the report's column.
constexpr std::array<std::string_view, 3> LongProtocols{"HyperProto", "SuperKermit", "Ymodem-Batch"};
// Stems have at most 8 characters and the types a point and three letters, so a file name never
// passes 12.
constexpr std::array<std::string_view, 12> FileStems{"GAMES",   "DOOM",   "README", "NEWFILE",
                                                     "SHARE",   "UTILS",  "PKZ204G", "FONTS",
                                                     "TETRIS",  "MODEM",  "A",       "QMODEM45"};
constexpr std::array<std::string_view, 5> FileTypes{".ZIP", ".ARJ", ".TXT", ".LZH", ".EXE"};
// One in five holds "lo" or "r:" (the scanner's anchors) in a word of its own.
constexpr std::array<std::string_view, 15> Activities{
    "Read message 12 in area 3",     "Listed files in area 7",     "Paged sysop, no answer",
    "Time left: 45 minutes",         "Entered door TRADEWARS",     "Scanned mail, 3 new",
    "Changed terminal to ANSI",      "Wrote a message to the sysop", "Viewed the bulletin list",
    "Joined conference 2",           "Downloaded list of new files", "Idle for 2 minutes",
    "Error: checksum, block resent", "Checked the time bank",        "Uploader: credited 15 minutes"};
constexpr int SecondsPerDay = 24 * 60 * 60;

}  // namespace

// Each speed that a user line can report, once: the misreported ones first, then the connect
// speeds in the order of their table. 2400 stands in both tables and is kept from the first, which
// gives 16 speeds.
const std::vector<int>& LogGenerator::lineSpeeds() {
  static const std::vector<int> speeds = [] {
    std::vector<int> all(MisreportedSpeeds.begin(), MisreportedSpeeds.end());
    for (int speed : ConnectSpeeds) {
      bool known = false;
      for (int seen : all) known |= seen == speed;
      if (!known) all.push_back(speed);
    }
    return all;
  }();
  return speeds;
}

// The reference points into lines_, which a refill clears, so a caller must use or copy the line
// before asking for the next one. A session always adds lines, so one refill is enough.
const std::string& LogGenerator::nextLine() {
  while (next_ == lines_.size()) {
    lines_.clear();
    next_ = 0;
    addSession();
  }
  return lines_[next_++];
}

// A SplitMix64 step: the state grows by a fixed odd constant, wrapping at 2^64, and the shifts and
// multiplications mix it. The remainder gives 0 to n - 1; n must be positive.
int LogGenerator::below(int n) {
  std::uint64_t z = (random_ += 0x9E3779B97F4A7C15ULL);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return static_cast<int>((z ^ (z >> 31)) % static_cast<std::uint64_t>(n));
}

// Of 100 values of kind, 0 to 11 give a handle, 12 gives a long name and the other 87 a first and
// a last name.
std::string LogGenerator::callerName() {
  const int kind = below(100);
  if (kind < 12) return std::string(pick(Handles));
  if (kind < 13) return std::string(pick(LongNames));
  return std::string(pick(FirstNames)) + " " + std::string(pick(LastNames));
}

void LogGenerator::addSession() {
  // Set before the first addLine, because prefix puts it into every line of the session.
  node_ = between(1, 4);
  const int connect = pick(ConnectSpeeds);
  const std::string name = callerName();
  addLine("Incoming call, CONNECT " + std::to_string(connect) + "/ARQ/V42b");
  const bool transfers = !percent(12);
  // Only the user line carries the misreported speed; addTransfer still gets connect, so the rates
  // fit the real line. A session without transfers always reports connect.
  const int reported = transfers && percent(6) ? pick(MisreportedSpeeds) : connect;
  addLine((percent(62) ? "  User: " : "NewUser: ") + name + " at " + std::to_string(reported) + " baud");
  if (percent(8)) addLine(" Alias: " + std::string(pick(Handles)));
  // A session without transfers gets its activities here, since the loop below then runs zero
  // times.
  if (!transfers) addActivities();
  for (int count = transfers ? between(1, 6) : 0; count > 0; --count) {
    addTransfer(connect);
    addActivities();
  }
  addLine(name + " logged off after " + std::to_string(between(2, 59)) + " minutes");
}

// Takes a tenth of the line speed as the full rate in bytes per second. At 28800 that is 2880: 75
// in 100 rates are drawn between 1584 and 3110, 20 between 3 and 1584, and 5 between 3110 and
// 3744, above the nominal speed.
std::string LogGenerator::rateText(int connectSpeed) {
  const int tenth = connectSpeed / 10;
  const int band = below(100);
  int cps;
  if (band < 75) {
    cps = between(tenth * 55 / 100, tenth * 108 / 100);
  } else if (band < 95) {
    cps = between(3, tenth * 55 / 100);
  } else {
    cps = between(tenth * 108 / 100, tenth * 130 / 100);
  }
  std::string text = std::to_string(cps);
  // Now and then the rate gets one decimal, as in 1650.4, so readers of the log also meet rates
  // that are not whole.
  if (percent(1)) text.append(".").append(std::to_string(below(10)));
  return text;
}

// Direction and leading blank are drawn once, so the opening line and the line with the size
// agree.
void LogGenerator::addTransfer(int connectSpeed) {
  const bool upload = below(3) == 0;
  const std::string blank = percent(30) ? " " : "";
  const std::string protocol(percent(1) ? pick(LongProtocols) : pick(Protocols));
  const std::string named = below(2) == 0 ? "[" + protocol + "]" : "(" + protocol + ")";
  const std::string file = std::string(pick(FileStems)) + std::string(pick(FileTypes));
  // An aborted transfer is this one line, with neither protocol nor size and rate.
  if (percent(2)) {
    addLine(blank + (upload ? "Upload aborted: " : "Download aborted: ") + file + ", carrier lost");
    return;
  }
  addLine(blank + (upload ? "Upload " : "Download ") + named + " " + file);
  // Now and then a transfer of nothing, which the reports leave out.
  const bool nothing = below(64) == 0;
  // Sizes spread over every count of digits from 1 to 5.
  const int kilobytes = nothing ? 0 : between(1, std::array{9, 99, 999, 4096, 20000}[below(5)]);
  // An empty transfer has rate 0 as well, and rateText then makes no draws.
  const std::string rate = nothing ? "0" : rateText(connectSpeed);
  const std::string errors = percent(2) ? ", " + std::to_string(between(1, 9)) + " errors" : "";
  addLine(blank + (upload ? "Uploads " : "Downloads ") + std::to_string(kilobytes) + " kilobytes, " + rate +
          " cps" + errors);
}

// Called after each transfer, so a larger activitiesAfterTransfer_ makes transfers rarer in the
// log.
void LogGenerator::addActivities() {
  for (int i = 0; i < activitiesAfterTransfer_; ++i) addLine(std::string(pick(Activities)));
}

void LogGenerator::addLine(const std::string& text) {
  // Each line comes 0 to 89 seconds after the one before, so neighbours may share a time. Past
  // midnight the clock wraps: 86390 + 20 becomes 10, shown as 00:00:10.
  second_ = (second_ + below(90)) % SecondsPerDay;
  // The stored line has no line end; whoever writes the log adds CR LF. The clock must move first,
  // since prefix reads it.
  lines_.push_back(prefix() + text);
}

std::string LogGenerator::prefix() const {
  char text[32];
  // Second 3725 on node 2 gives "01:02:05 N2 ", with the blank that parts it from the text.
  std::snprintf(text, sizeof text, "%02d:%02d:%02d N%d ", second_ / 3600, second_ / 60 % 60, second_ % 60, node_);
  return text;
}

}  // namespace tavrik
