#include "scan/scanner.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

#include "base/interrupts.h"
#include "base/line_scan.h"
#include "scan/extract.h"

namespace tavrik {

namespace {

constexpr std::size_t PrefixLength = 12;
constexpr std::size_t None = std::string_view::npos;
/// Bytes of a line gone through between looks at the signals: about a millisecond's worth.
constexpr std::size_t InterruptCheckStride = 256 * 1024;

/// The markers that one pass over the line finds, by their ':' or by the "lo" they hold.
enum Marker : std::size_t {
  TwoBlankUser, NewUser, UserColon, Alias,  // found by ':', the others by "lo"
  DownloadSquare, UploadSquare, DownloadRound, UploadRound, Kilobytes, Loads, Kilo, Uploads,
  MarkerCount
};
constexpr std::size_t FirstLoMarker = DownloadSquare;

struct MarkerText {
  std::string_view text;
  std::size_t anchor;  // the offset of its ':' or of its "lo"
  bool inWholeLine;    // looked for in the whole line, not only after the prefix
};

constexpr std::array<MarkerText, MarkerCount> Markers{{
    {"  User: ", 6, true},    {"NewUser: ", 7, false},  {"User:", 4, false},
    {" Alias:", 6, true},     {"Download [", 4, false}, {"Upload [", 2, false},
    {"Download (", 4, false}, {"Upload (", 2, false},   {"kilobytes, ", 2, false},
    {"loads ", 0, false},     {" kilo", 3, false},      {" Uploads ", 3, true},
}};

constexpr bool anchorsHold() {
  for (std::size_t m = 0; m < MarkerCount; ++m) {
    const std::string_view anchor = Markers[m].text.substr(Markers[m].anchor);
    if (!anchor.starts_with(m < FirstLoMarker ? ":" : "lo")) return false;
  }
  return true;
}
static_assert(anchorsHold());

/// Where each marker first occurs in the line, None where it does not.
using MarkerPlaces = std::array<std::size_t, MarkerCount>;

/// A set of markers, one bit for each.
using MarkerSet = std::uint16_t;
static_assert(MarkerCount <= 16);

/// For each byte, the markers of the group from first to last that can have
/// it at offset from their anchor: those that hold it there, and those that
/// hold no byte there at all. The last entry is for a place outside the line.
using MarkersBy = std::array<MarkerSet, 257>;
constexpr std::size_t OutsideLine = 256;

constexpr MarkersBy markersBy(std::size_t first, std::size_t last, int offset) {
  MarkersBy sets{};
  for (std::size_t m = first; m < last; ++m) {
    const MarkerText& marker = Markers[m];
    const auto place = static_cast<std::ptrdiff_t>(marker.anchor) + offset;
    const bool holdsOne = place >= 0 && static_cast<std::size_t>(place) < marker.text.size();
    for (std::size_t byte = 0; byte < sets.size(); ++byte) {
      const bool fits =
          !holdsOne || static_cast<unsigned char>(marker.text[static_cast<std::size_t>(place)]) == byte;
      if (fits) sets[byte] |= static_cast<MarkerSet>(1u << m);
    }
  }
  return sets;
}

/// The byte before the anchor rules out most markers of its group at once;
/// for the "lo" group, the fifth byte after the "l" (the bracket of "Download
/// [", the blank of "loads ") rules out most of the rest.
constexpr int LoFurtherOffset = 5;
constexpr MarkersBy ColonMarkers = markersBy(0, FirstLoMarker, -1);
constexpr MarkersBy LoMarkers = markersBy(FirstLoMarker, MarkerCount, -1);
constexpr MarkersBy LoMarkersFurther = markersBy(FirstLoMarker, MarkerCount, LoFurtherOffset);

/// True when the marker stands in line with its anchor at position at.
bool standsAt(std::string_view line, std::size_t at, const MarkerText& marker) {
  const std::string_view text = marker.text;
  if (at < marker.anchor) return false;
  const std::size_t start = at - marker.anchor;
  if (!marker.inWholeLine && start < PrefixLength) return false;
  return line.size() - start >= text.size() && sameBytes(line.data() + start, text.data(), text.size());
}

/// Notes the candidate markers that stand in line with their anchor at position at.
void noteMarkers(std::string_view line, std::size_t at, MarkerSet candidates,
                 MarkerPlaces& places) {
  for (; candidates != 0; candidates &= static_cast<MarkerSet>(candidates - 1)) {
    const auto m = static_cast<std::size_t>(std::countr_zero(candidates));
    if (places[m] == None && standsAt(line, at, Markers[m])) places[m] = at - Markers[m].anchor;
  }
}

/// The markers that can have their anchor at position at of line.
MarkerSet candidatesAt(std::string_view line, std::size_t at) {
  const std::size_t before = at > 0 ? static_cast<unsigned char>(line[at - 1]) : OutsideLine;
  if (line[at] == ':') return ColonMarkers[before];
  const std::size_t further = at + LoFurtherOffset;
  const std::size_t byte =
      further < line.size() ? static_cast<unsigned char>(line[further]) : OutsideLine;
  return LoMarkers[before] & LoMarkersFurther[byte];
}

MarkerPlaces findMarkers(std::string_view line) {
  MarkerPlaces places;
  places.fill(None);
  // The reader looked at the signals just before the line came; a long line
  // full of anchors takes a while, and a signal does not wait for its end.
  std::size_t nextInterruptCheck = InterruptCheckStride;
  forEachAnchor(line, ':', 'l', 'o', [&](std::size_t at) {
    if (at >= nextInterruptCheck) {
      checkInterrupts();
      nextInterruptCheck = at + InterruptCheckStride;
    }
    if (const MarkerSet candidates = candidatesAt(line, at)) noteMarkers(line, at, candidates, places);
  });
  return places;
}

bool found(const MarkerPlaces& places, Marker marker) { return places[marker] != None; }

/// A marker's place in the remainder, the part of the line after the prefix.
std::size_t inRemainder(const MarkerPlaces& places, Marker marker) {
  return found(places, marker) ? places[marker] - PrefixLength : None;
}

void scanUserLine(ScanState& state, std::string_view remainder, const MarkerPlaces& places) {
  if (!found(places, TwoBlankUser) && !found(places, NewUser)) return;
  const std::size_t at = findMarker(remainder, " at ");
  // The byte after "User:" is passed over, whatever it is.
  state.userName.assign(fieldBetween(remainder, inRemainder(places, UserColon), 6, at));
  state.baud.assign(fieldBetween(remainder, at, 4, findMarker(remainder, " baud")));
}

void scanAliasLine(ScanState& state, std::string_view remainder, const MarkerPlaces& places) {
  const std::size_t markerLength = Markers[Alias].text.size();
  // A remainder shorter than the marker gives no alias at all.
  if (remainder.size() < markerLength || !found(places, Alias)) return;
  const std::string_view alias = remainder.substr(markerLength);
  if (alias.size() >= 3) state.userName.assign(alias);
}

void scanProtocolLine(ScanState& state, std::string_view remainder, const MarkerPlaces& places) {
  if (found(places, DownloadSquare) || found(places, UploadSquare)) {
    state.protocol.assign(extractBetween(remainder, "[", 0, "]"));
  }
  // The parenthesis form comes last, so it wins on a line holding both forms.
  if (found(places, DownloadRound) || found(places, UploadRound)) {
    state.protocol.assign(extractBetween(remainder, "(", 0, ")"));
  }
}

bool scanTransferLine(ScanState& state, std::string_view remainder, const MarkerPlaces& places) {
  if (!found(places, Kilobytes)) return false;
  state.cps = extractBetween(remainder, ", ", 0, " cps");
  state.kilobytes = fieldBetween(remainder, inRemainder(places, Loads), Markers[Loads].text.size(),
                                 inRemainder(places, Kilo));
  state.direction = found(places, Uploads) ? "Upld" : "Down";
  return true;
}

}  // namespace

bool scanLogLine(ScanState& state, std::string_view line, bool useAlias) {
  std::string_view remainder;
  if (line.size() > PrefixLength) remainder = {line.data() + PrefixLength, line.size() - PrefixLength};
  // Most lines hold no marker at all and cost no more than the one pass of findMarkers.
  const MarkerPlaces places = findMarkers(line);
  scanUserLine(state, remainder, places);
  if (useAlias) scanAliasLine(state, remainder, places);
  scanProtocolLine(state, remainder, places);
  return scanTransferLine(state, remainder, places);
}

}  // namespace tavrik
