/*
 * Makes up log text one session at a time and hands it out line by line. A request that finds the
 * current session used up clears it and builds another, which queues its call, transfers,
 * activities and log-off as finished lines. All choices draw on one number sequence with a fixed
 * start, and one clock moves on as lines are added, so a draw added or removed changes the text
 * that follows.
 */
#include "bench/log_generator.h"

#include <array>
#include <cstdio>
#include <string_view>

namespace tavrik {
namespace {

constexpr std::array<int, 11> Bauds{2400,  4800,  9600,  12000, 14400, 16800,
                                    19200, 28800, 33600, 57600, 115200};
constexpr std::array<std::string_view, 12> FirstNames{
    "JOHN", "SUSAN", "MAX", "BOB", "ALICE", "KEN", "MARIA", "PETE", "LINDA", "TOM", "JO", "ERIC"};
constexpr std::array<std::string_view, 12> LastNames{
    "DOE", "SMITH", "POWER", "MILLER", "WONG", "KOWALSKI", "HILL", "YOUNG", "FOX", "BAKER",
    "NG", "LARSEN"};
constexpr std::array<std::string_view, 7> Protocols{"Zmodem", "Ymodem-G", "Xmodem",  "Ymodem",
                                                    "Kermit", "Xmodem-1K", "SEAlink"};
constexpr std::array<std::string_view, 10> FileStems{"GAMES", "DOOM",  "README", "NEWFILE",
                                                     "SHARE", "UTILS", "PKZ204G", "FONTS",
                                                     "TETRIS", "MODEM"};
constexpr std::array<std::string_view, 5> FileTypes{".ZIP", ".ARJ", ".TXT", ".LZH", ".EXE"};
constexpr std::array<std::string_view, 8> Activities{
    "Read message 12 in area 3",   "Listed files in area 7", "Paged sysop, no answer",
    "Time left: 45 minutes",       "Entered door TRADEWARS", "Scanned mail, 3 new",
    "Looked at the bulletin list", "Changed terminal to ANSI"};
constexpr int MinutesPerDay = 24 * 60;

}  // namespace

// The index and the size both start at 0, so the first call builds a session too. The reference
// holds only until the call that clears this session; a caller who keeps the line longer must copy
// it.
const std::string& LogGenerator::nextLine() {
  if (next_ == lines_.size()) {
    lines_.clear();
    next_ = 0;
    addSession();
  }
  return lines_[next_++];
}

// n must be above 0, as it is the divisor. Each call moves random_ on by one step, and the mixing
// works on a copy.
int LogGenerator::below(int n) {
  std::uint64_t z = (random_ += 0x9E3779B97F4A7C15ULL);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return static_cast<int>((z ^ (z >> 31)) % static_cast<std::uint64_t>(n));
}

void LogGenerator::addSession() {
  const int baud = pick(Bauds);
  const std::string speed = std::to_string(baud);
  const std::string name = std::string(pick(FirstNames)) + " " + std::string(pick(LastNames));
  addLine("Incoming call, CONNECT " + speed + "/ARQ/V42b");
  addLine((below(2) == 0 ? "  User: " : "NewUser: ") + name + " at " + speed + " baud");
  for (int count = between(1, 5); count > 0; --count) {
    addTransfer(baud);
    for (int i = 0; i < activitiesAfterTransfer_; ++i) addLine(std::string(pick(Activities)));
  }
  addLine(name + " logged off after " + std::to_string(between(2, 59)) + " minutes");
}

void LogGenerator::addTransfer(int baud) {
  const bool upload = below(3) == 0;
  const std::string protocol(pick(Protocols));
  const std::string named = below(2) == 0 ? "[" + protocol + "]" : "(" + protocol + ")";
  const std::string file = std::string(pick(FileStems)) + std::string(pick(FileTypes));
  addLine((upload ? "Upload " : "Download ") + named + " " + file);
  // Now and then a transfer of nothing, which the reports leave out.
  const int kilobytes = below(64) == 0 ? 0 : between(1, 4096);
  // From 60 to 115 percent of a tenth of the line speed: 14400 baud gives 864 to 1656 cps. The
  // largest product, 115200 * 115, fits a 32-bit int.
  const int cps = kilobytes == 0 ? 0 : baud * between(60, 115) / 1000;
  addLine((upload ? "Uploads " : "Downloads ") + std::to_string(kilobytes) + " kilobytes, " +
          std::to_string(cps) + " cps");
}

void LogGenerator::addLine(const std::string& text) {
  minute_ += below(3);
  // At most 2 minutes were added, so one subtraction is enough: 1439 + 2 becomes 00:01 of the next
  // day. Months end after day 28, and month 12 is followed by 1.
  if (minute_ >= MinutesPerDay) {
    minute_ -= MinutesPerDay;
    if (++day_ > 28) {
      day_ = 1;
      month_ = month_ % 12 + 1;
    }
  }
  lines_.push_back(prefix() + text);
}

std::string LogGenerator::prefix() const {
  char text[32];
  std::snprintf(text, sizeof text, "%02d-%02d %02d:%02d ", month_, day_, minute_ / 60,
                minute_ % 60);
  return text;
}

}  // namespace tavrik
