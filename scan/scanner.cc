#include "scan/scanner.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "base/bytes/line_scan.h"
#include "scan/extract.h"
#include "scan/usual_lines.h"

namespace tavrik {

namespace {

constexpr std::size_t PrefixLength = 12;
constexpr std::size_t None = std::string_view::npos;

/// The markers that one pass over the line finds, by the "r:", "s:" or "lo"
/// they hold: the ':' of a time stamp follows a digit and costs nothing.
enum Marker : std::size_t {
  TwoBlankUser, NewUser, UserColon, Alias,  // found by "r:" or "s:", the others by "lo"
  DownloadSquare, UploadSquare, DownloadRound, UploadRound, Kilobytes, Loads, Kilo, Uploads,
  MarkerCount
};
constexpr std::size_t FirstLoMarker = DownloadSquare;

struct MarkerText {
  std::string_view text;
  std::size_t anchor;  // the offset of its anchor pair
  bool inWholeLine;    // looked for in the whole line, not only after the prefix
};

constexpr std::array<MarkerText, MarkerCount> Markers{{
    {"  User: ", 5, true},    {"NewUser: ", 6, false},  {"User:", 3, false},
    {" Alias:", 5, true},     {"Download [", 4, false}, {"Upload [", 2, false},
    {"Download (", 4, false}, {"Upload (", 2, false},   {"kilobytes, ", 2, false},
    {"loads ", 0, false},     {" kilo", 3, false},      {" Uploads ", 3, true},
}};

constexpr BytePair UserPair{'r', ':'};
constexpr BytePair AliasPair{'s', ':'};
constexpr BytePair LoPair{'l', 'o'};

constexpr bool startsWith(std::string_view text, BytePair pair) {
  return text.size() >= 2 && text[0] == pair.first && text[1] == pair.second;
}

constexpr bool anchorsHold() {
  for (std::size_t m = 0; m < MarkerCount; ++m) {
    const std::string_view anchor = Markers[m].text.substr(Markers[m].anchor);
    const bool holds = m < FirstLoMarker
                           ? startsWith(anchor, UserPair) || startsWith(anchor, AliasPair)
                           : startsWith(anchor, LoPair);
    if (!holds) return false;
  }
  return true;
}
static_assert(anchorsHold());

/// A set of markers, one bit for each.
using MarkerSet = std::uint16_t;
static_assert(MarkerCount <= 16);
constexpr MarkerSet bit(Marker marker) { return static_cast<MarkerSet>(1u << marker); }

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
/// [", the blank of "loads ") rules out most of the rest, for the others the
/// third byte before the anchor (the "U" of "User:", the "l" of "Alias:").
constexpr int LoFurtherOffset = 5;
constexpr std::size_t ColonFurtherBack = 3;
constexpr MarkersBy ColonMarkers = markersBy(0, FirstLoMarker, -1);
constexpr MarkersBy ColonMarkersFurther = markersBy(0, FirstLoMarker, -static_cast<int>(ColonFurtherBack));
constexpr MarkersBy LoMarkers = markersBy(FirstLoMarker, MarkerCount, -1);
constexpr MarkersBy LoMarkersFurther = markersBy(FirstLoMarker, MarkerCount, LoFurtherOffset);

/// The markers found in a line, each at the place where it first occurs;
/// only the places of the markers in found are set.
struct FoundMarkers {
  MarkerSet found = 0;
  std::array<std::size_t, MarkerCount> places;

  bool has(Marker marker) const { return (found & bit(marker)) != 0; }
  bool hasAny(MarkerSet markers) const { return (found & markers) != 0; }
  /// The marker's place in the remainder, the part of the line after the prefix.
  std::size_t inRemainder(Marker marker) const {
    return has(marker) ? places[marker] - PrefixLength : None;
  }
};

/// True when marker M stands in line with its anchor at position at; made
/// for each marker, so that its text and length are known when compiled.
template <Marker M>
bool standsAt(std::string_view line, std::size_t at) {
  constexpr MarkerText marker = Markers[M];
  constexpr std::size_t earliest = marker.anchor + (marker.inWholeLine ? 0 : PrefixLength);
  if (at < earliest) return false;
  const std::size_t start = at - marker.anchor;
  return line.size() - start >= marker.text.size() &&
         sameBytes(line.data() + start, marker.text.data(), marker.text.size());
}

/// Notes marker M when it stands in line with its anchor at position at.
template <Marker M>
void noteMarker(std::string_view line, std::size_t at, FoundMarkers& markers) {
  if (!standsAt<M>(line, at)) return;
  markers.found |= bit(M);
  markers.places[M] = at - Markers[M].anchor;
}

/// Notes marker m, one of M, when it stands in line with its anchor at
/// position at: a test made for each marker, picked by its number.
template <std::size_t... M>
void noteMarker(Marker m, std::string_view line, std::size_t at, FoundMarkers& markers,
                std::index_sequence<M...>) {
  static_cast<void>(((m == M && (noteMarker<static_cast<Marker>(M)>(line, at, markers), true)) || ...));
}

/// Notes the candidates that stand in line with their anchor at position at;
/// kept out of the pass, which most anchors go through without a candidate.
[[gnu::noinline]] void noteMarkers(std::string_view line, std::size_t at, MarkerSet candidates,
                                   FoundMarkers& markers) {
  for (; candidates != 0; candidates &= static_cast<MarkerSet>(candidates - 1)) {
    const auto m = static_cast<Marker>(std::countr_zero(candidates));
    noteMarker(m, line, at, markers, std::make_index_sequence<MarkerCount>{});
  }
}

/// The markers that can have their anchor at position at of line.
MarkerSet candidatesAt(std::string_view line, std::size_t at) {
  const std::size_t before = at > 0 ? static_cast<unsigned char>(line[at - 1]) : OutsideLine;
  if (line[at] != LoPair.first) {
    const std::size_t back =
        at >= ColonFurtherBack ? static_cast<unsigned char>(line[at - ColonFurtherBack]) : OutsideLine;
    return ColonMarkers[before] & ColonMarkersFurther[back];
  }
  const std::size_t further = at + LoFurtherOffset;
  const std::size_t byte =
      further < line.size() ? static_cast<unsigned char>(line[further]) : OutsideLine;
  return LoMarkers[before] & LoMarkersFurther[byte];
}

/// Notes the markers of line whose anchors forEachAnchor visits, in order.
template <class ForEachAnchor>
void noteMarkersAt(std::string_view line, FoundMarkers& markers, ForEachAnchor forEachAnchor) {
  forEachAnchor([&](std::size_t at) {
    // Only the first occurrence of a marker counts.
    const auto candidates = static_cast<MarkerSet>(candidatesAt(line, at) & ~markers.found);
    if (candidates != 0) noteMarkers(line, at, candidates, markers);
  });
}

/// Finds the markers of line by its own pass, the alias marker only when it
/// is looked for: its pair costs every block of every line.
void findMarkers(std::string_view line, bool findAlias, FoundMarkers& markers) {
  if (findAlias) {
    noteMarkersAt(line, markers, [&](auto visit) { forEachPair<UserPair, AliasPair, LoPair>(line, visit); });
  } else {
    noteMarkersAt(line, markers, [&](auto visit) { forEachPair<UserPair, LoPair>(line, visit); });
  }
}

void scanUserLine(ScanState& state, std::string_view remainder, const FoundMarkers& markers) {
  const std::size_t at = findMarker(remainder, " at ");
  // The byte after "User:" is passed over, whatever it is.
  state.userName.assign(fieldBetween(remainder, markers.inRemainder(UserColon), 6, at));
  state.baud.assign(fieldBetween(remainder, at, 4, findMarker(remainder, " baud")));
}

void scanAliasLine(ScanState& state, std::string_view remainder) {
  const std::size_t markerLength = Markers[Alias].text.size();
  // A remainder shorter than the marker gives no alias at all.
  if (remainder.size() < markerLength) return;
  const std::string_view alias = remainder.substr(markerLength);
  if (alias.size() >= 3) state.userName.assign(alias);
}

/// The first place in remainder of the bracket that ends the download and
/// the upload marker of one form, one of them found: the bracket of the one
/// that comes first, unless such a bracket stands before that marker.
template <Marker Download, Marker Upload>
std::size_t firstBracket(std::string_view remainder, const FoundMarkers& markers) {
  const Marker first =
      markers.inRemainder(Upload) < markers.inRemainder(Download) ? Upload : Download;
  const std::size_t start = markers.inRemainder(first);
  const std::string_view text = Markers[first].text;
  // Mostly the marker opens the remainder, and nothing stands before it.
  const std::size_t earlier =
      start > 0 ? findMarker(remainder.substr(0, start), text.substr(text.size() - 1)) : None;
  return earlier != None ? earlier : start + text.size() - 1;
}

void scanProtocolLine(ScanState& state, std::string_view remainder, const FoundMarkers& markers) {
  // The parenthesis form comes last, so it wins on a line holding both forms.
  if (markers.hasAny(bit(DownloadRound) | bit(UploadRound))) {
    const std::size_t opening = firstBracket<DownloadRound, UploadRound>(remainder, markers);
    state.protocol.assign(fieldBetween(remainder, opening, 1, findMarker(remainder, ")")));
  } else {
    const std::size_t opening = firstBracket<DownloadSquare, UploadSquare>(remainder, markers);
    state.protocol.assign(fieldBetween(remainder, opening, 1, findMarker(remainder, "]")));
  }
}

/// The places in remainder of the first ", " and of the first " cps", the
/// ends of the cps field, found in one pass.
struct RateMarkers {
  std::size_t commaBlank = None;
  std::size_t cps = None;
};

RateMarkers findRateMarkers(std::string_view remainder) {
  constexpr std::string_view Cps = " cps";
  RateMarkers found;
  forEachPair<BytePair{',', ' '}, BytePair{' ', 'c'}>(remainder, [&](std::size_t at) {
    if (remainder[at] == ',') {
      if (found.commaBlank == None) found.commaBlank = at;
    } else if (found.cps == None && remainder.size() - at >= Cps.size() &&
               sameBytes(remainder.data() + at, Cps.data(), Cps.size())) {
      found.cps = at;
    }
  });
  return found;
}

void scanTransferLine(ScanState& state, std::string_view remainder, const FoundMarkers& markers) {
  const RateMarkers rate = findRateMarkers(remainder);
  state.cps = fieldBetween(remainder, rate.commaBlank, 2, rate.cps);
  state.kilobytes = fieldBetween(remainder, markers.inRemainder(Loads), Markers[Loads].text.size(),
                                 markers.inRemainder(Kilo));
  state.direction = directionText(markers.has(Uploads));
  state.ratesInBlock = false;
}

/// The fields of a line whose markers are found, into state.
bool scanFoundMarkers(ScanState& state, std::string_view line, const FoundMarkers& markers) {
  // Most lines hold no marker at all and cost no more than the one pass of findMarkers.
  if (markers.found == 0) return false;
  std::string_view remainder;
  if (line.size() > PrefixLength) remainder = {line.data() + PrefixLength, line.size() - PrefixLength};
  if (markers.hasAny(bit(TwoBlankUser) | bit(NewUser))) scanUserLine(state, remainder, markers);
  if (markers.has(Alias)) scanAliasLine(state, remainder);  // looked for only with useAlias
  if (markers.hasAny(bit(DownloadSquare) | bit(UploadSquare) | bit(DownloadRound) | bit(UploadRound))) {
    scanProtocolLine(state, remainder, markers);
  }
  if (!markers.has(Kilobytes)) return false;
  scanTransferLine(state, remainder, markers);
  return true;
}

}  // namespace

std::string_view directionText(bool upload) {
  alignas(8) static constexpr char Texts[2][8] = {"Down", "Upld"};
  return {Texts[upload ? 1 : 0], 4};
}

bool scanLogLine(ScanState& state, std::string_view line, bool useAlias) {
  FoundMarkers markers;
  findMarkers(line, useAlias, markers);
  return scanFoundMarkers(state, line, markers);
}

bool scanLogLine(ScanState& state, const DecodedLine& line, bool useAlias) {
  if (line.anchors.marks == nullptr) return scanLogLine(state, line.text, useAlias);
  FirstAnchors first;
  if (line.text.size() < BlockStep) {
    const std::uint64_t bits = anchorsOfShortLine(line.anchors, line.text);
    const std::uint64_t second = bits & (bits - 1);
    const std::uint64_t third = second & (second - 1);
    // Counted to three at most, without popcount, which the x86-64 baseline lacks; the
    // top bit, beyond any short line, spares countr_zero its test for no bit at all.
    constexpr std::uint64_t Beyond = std::uint64_t{1} << (BlockStep - 1);
    first = {third != 0 ? 3u : second != 0 ? 2u : bits != 0 ? 1u : 0u,
             static_cast<std::size_t>(std::countr_zero(bits | Beyond))};
  } else {
    forEachAnchor(line.anchors, line.text, [&](std::size_t at) {
      if (first.count++ == 0) first.place = at;
    });
  }
  switch (cutUsualLine(state, line.text, line.breakFree, first)) {
    case UsualLine::Transfer: return true;
    case UsualLine::NotTransfer: return false;
    case UsualLine::NotUsual: break;
  }
  FoundMarkers markers;
  noteMarkersAt(line.text, markers,
                [&](auto visit) { forEachAnchor(line.anchors, line.text, visit); });
  // Most lines that come this far hold anchors but no marker: no call for them.
  return markers.found != 0 && scanFoundMarkers(state, line.text, markers);
}

}  // namespace tavrik
