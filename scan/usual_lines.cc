#include "scan/usual_lines.h"

#include <cstdint>
#include <cstring>

#include "base/bytes/byte_words.h"
#include "base/bytes/line_scan.h"
#include "base/files/line_decoder.h"
#include "scan/digit_words.h"
#include "scan/extract.h"

namespace tavrik {
namespace {

constexpr std::size_t PrefixLength = 12;
constexpr std::size_t None = std::string_view::npos;

bool holdsAt(std::string_view text, std::size_t at, std::string_view part) {
  // No place in a line is near enough the top of the numbers to wrap.
  return at + part.size() <= text.size() && sameBytes(text.data() + at, part.data(), part.size());
}

/// The end of the run of ASCII digits of a marked line from at on (at most
/// its size), eight bytes at a time: the line end that follows it is no digit.
std::size_t digitsEnd(std::string_view line, std::size_t at) {
  for (;; at += 8) {
    if (const std::uint64_t marks = nonDigits(loadWord(line.data() + at))) return at + firstMarked(marks);
  }
}

// A usual line is a marked one: its fields may be read as whole words.
static_assert(KeptText::ShortRoom <= MarkedLineReadable);

/// Keeps a field of a line that breakFree says holds no CR or LF.
void keep(KeptText& kept, std::string_view field, bool breakFree) {
  if (breakFree) {
    kept.assignReadableWithoutLineBreak(field);
  } else {
    kept.assign(field);
  }
}

/// The first closing byte of line from start on, or None. The first 16
/// bytes are looked at as two words, which may reach past the line's end.
std::size_t findClosing(std::string_view line, std::size_t start, char closing) {
  constexpr std::size_t Looked = 16;
  static_assert(Looked <= MarkedLineReadable);
  for (std::size_t at = start; at < start + Looked && at < line.size(); at += 8) {
    if (const std::uint64_t marks = equalBytes(loadWord(line.data() + at), closing)) {
      const std::size_t found = at + static_cast<std::size_t>(firstMarked(marks));
      return found < line.size() ? found : None;
    }
  }
  if (line.size() <= start + Looked) return None;
  const void* found = std::memchr(line.data() + start + Looked, closing, line.size() - start - Looked);
  return found != nullptr ? static_cast<std::size_t>(static_cast<const char*>(found) - line.data()) : None;
}

/// "Downloads <digits> kilobytes, <digits> cps" with two anchors, which are
/// then the "lo" of "loads" and of "kilo": the kilobytes are the first digits
/// (from kilobytesAt on) and the cps the second, as no earlier ", ", " cps",
/// "loads " or " kilo" can stand.
UsualLine cutTransferLine(ScanState& state, std::string_view line, std::size_t kilobytesAt, bool upload) {
  constexpr std::string_view Kilobytes = " kilobytes, ";
  constexpr std::string_view Cps = " cps";
  const std::size_t kilobytesEnd = digitsEnd(line, kilobytesAt);
  if (kilobytesEnd == kilobytesAt || !holdsAt(line, kilobytesEnd, Kilobytes)) return UsualLine::NotUsual;
  const std::size_t cpsAt = kilobytesEnd + Kilobytes.size();
  const std::size_t cpsEnd = digitsEnd(line, cpsAt);
  if (cpsEnd == cpsAt || !holdsAt(line, cpsEnd, Cps)) return UsualLine::NotUsual;
  state.kilobytes = {line.data() + kilobytesAt, kilobytesEnd - kilobytesAt};
  state.cps = {line.data() + cpsAt, cpsEnd - cpsAt};
  state.direction = directionText(upload);
  // A usual line is a marked one: 8 bytes from the first of each rate may be read.
  static_assert(sizeof(std::uint64_t) <= MarkedLineReadable);
  state.ratesInBlock = true;
  return UsualLine::Transfer;
}

/// "Download (<protocol>)", its one anchor the "lo" of "Download": the
/// protocol ends at the first closing bracket, or is empty without one.
UsualLine cutProtocolLine(ScanState& state, std::string_view line, bool breakFree, std::size_t opening) {
  const char closing = line[opening] == '(' ? ')' : ']';
  const std::size_t start = opening + 1;
  const std::size_t found = findClosing(line, start, closing);
  const std::size_t end = found != None ? found : start;
  keep(state.protocol, {line.data() + start, end - start}, breakFree);
  return UsualLine::NotTransfer;
}

/// "  User: <name> at <baud> baud" (or "NewUser: "), its one anchor the "r:"
/// of "User:", the name from fieldAt on: the name runs to the first " at " and
/// the baud from there to the first " baud", either of which may begin at the
/// marker's last blank but nowhere earlier in it.
UsualLine cutCallerLine(ScanState& state, std::string_view line, bool breakFree, std::size_t fieldAt) {
  constexpr std::string_view At = " at ";
  constexpr std::string_view Baud = " baud";
  const std::string_view text = line.substr(fieldAt - 1);
  std::size_t at = None;
  std::size_t baud = None;
  forEachPair<BytePair{' ', 'a'}, BytePair{' ', 'b'}>(text, [&](std::size_t place) {
    if (text[place + 1] == 'a') {
      if (at == None && holdsAt(text, place, At)) at = place;
    } else if (baud == None && holdsAt(text, place, Baud)) {
      baud = place;
    }
  });
  keep(state.userName, fieldBetween(text, 0, 1, at), breakFree);
  keep(state.baud, fieldBetween(text, at, At.size(), baud), breakFree);
  return UsualLine::NotTransfer;
}

/// A caller line, its one anchor the "r:" of "User:" at offset from the prefix.
UsualLine cutCallerShape(ScanState& state, std::string_view line, bool breakFree, const FirstAnchors& anchors,
                         std::size_t offset) {
  if (anchors.count != 1) return UsualLine::NotUsual;
  if (offset == 5 && holdsAt(line, PrefixLength, "  User: ")) {
    return cutCallerLine(state, line, breakFree, PrefixLength + 8);
  }
  if (offset == 6 && holdsAt(line, PrefixLength, "NewUser: ")) {
    return cutCallerLine(state, line, breakFree, PrefixLength + 9);
  }
  return UsualLine::NotUsual;
}

}  // namespace

UsualLine cutUsualLine(ScanState& state, std::string_view line, bool breakFree, const FirstAnchors& anchors) {
  if (anchors.count == 0 || anchors.count > 2 || line.size() <= PrefixLength) return UsualLine::NotUsual;
  // The first anchor's place tells the shapes apart; the prefix is checked after.
  const std::size_t offset = anchors.place - PrefixLength;  // beyond any line for an anchor in the prefix
  if (line[anchors.place] != 'l') return cutCallerShape(state, line, breakFree, anchors, offset);
  // The transfer words may have a blank before them, as some hosts write them.
  const std::size_t wordAt = PrefixLength + (line[PrefixLength] == ' ' ? 1 : 0);
  std::size_t wordEnd;
  bool upload;
  switch (offset - (wordAt - PrefixLength)) {
    case 2:  // the "lo" of "Upload" or "Uploads "
      if (!holdsAt(line, wordAt, "Upload")) return UsualLine::NotUsual;
      wordEnd = wordAt + 6;
      upload = true;
      break;
    case 4:  // the "lo" of "Download" or "Downloads "
      if (!holdsAt(line, wordAt, "Download")) return UsualLine::NotUsual;
      wordEnd = wordAt + 8;
      upload = false;
      break;
    default:
      return UsualLine::NotUsual;
  }
  if (anchors.count == 2) {
    if (!holdsAt(line, wordEnd, "s ")) return UsualLine::NotUsual;
    // " Uploads " counts in the whole line, the blank before it too.
    return cutTransferLine(state, line, wordEnd + 2, upload && line[wordAt - 1] == ' ');
  }
  const std::size_t opening = wordEnd + 1;
  if (opening >= line.size() || line[opening - 1] != ' ' || (line[opening] != '(' && line[opening] != '[')) {
    return UsualLine::NotUsual;
  }
  return cutProtocolLine(state, line, breakFree, opening);
}

}  // namespace tavrik
