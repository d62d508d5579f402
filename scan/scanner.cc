#include "scan/scanner.h"

#include <cstddef>
#include <cstring>

#include "scan/extract.h"

namespace tavrik {

namespace {

constexpr std::size_t PrefixLength = 12;
constexpr std::string_view AliasMarker = " Alias:";

bool contains(std::string_view text, std::string_view pattern) {
  return text.find(pattern) != std::string_view::npos;
}

/// Which marker families a line may hold: every marker ends its colon with "User" or
/// "Alias", or holds "load" or "kilo" in the remainder. A family not found cannot match.
struct MarkerHints {
  bool user = false;
  bool alias = false;
  bool load = false;
  bool kilo = false;
};

void findColonHints(std::string_view line, MarkerHints& hints) {
  const char* const begin = line.data();
  const char* const end = begin + line.size();
  for (const char* p = begin; p != end && !(hints.user && hints.alias); ++p) {
    p = static_cast<const char*>(std::memchr(p, ':', static_cast<std::size_t>(end - p)));
    if (p == nullptr) return;
    const std::string_view before(begin, static_cast<std::size_t>(p - begin));
    hints.user = hints.user || before.ends_with("User");
    hints.alias = hints.alias || before.ends_with("Alias");
  }
}

void findLoHints(std::string_view remainder, MarkerHints& hints) {
  for (std::size_t at = remainder.find("lo");
       at != std::string_view::npos && !(hints.load && hints.kilo);
       at = remainder.find("lo", at + 1)) {
    hints.load = hints.load || remainder.substr(at).starts_with("load");
    hints.kilo = hints.kilo || (at >= 2 && remainder.substr(at - 2).starts_with("kilo"));
  }
}

MarkerHints hintsOf(std::string_view line, std::string_view remainder) {
  MarkerHints hints;
  findColonHints(line, hints);
  findLoHints(remainder, hints);
  return hints;
}

void scanUserLine(ScanState& state, std::string_view line, std::string_view remainder) {
  if (!contains(line, "  User: ") && !contains(remainder, "NewUser: ")) return;
  state.userName.assign(extractBetween(remainder, "User:", 1, " at "));
  state.baud.assign(extractBetween(remainder, " at ", 0, " baud"));
}

void scanAliasLine(ScanState& state, std::string_view line, std::string_view remainder) {
  // A remainder shorter than the marker gives no alias at all.
  if (remainder.size() < AliasMarker.size() || !contains(line, AliasMarker)) return;
  const std::string_view alias = remainder.substr(AliasMarker.size());
  if (alias.size() >= 3) state.userName.assign(alias);
}

void scanProtocolLine(ScanState& state, std::string_view remainder) {
  if (contains(remainder, "Download [") || contains(remainder, "Upload [")) {
    state.protocol.assign(extractBetween(remainder, "[", 0, "]"));
  }
  // The parenthesis form comes last, so it wins on a line holding both forms.
  if (contains(remainder, "Download (") || contains(remainder, "Upload (")) {
    state.protocol.assign(extractBetween(remainder, "(", 0, ")"));
  }
}

bool scanTransferLine(ScanState& state, std::string_view line, std::string_view remainder) {
  if (!contains(remainder, "kilobytes, ")) return false;
  state.cps.assign(extractBetween(remainder, ", ", 0, " cps"));
  state.kilobytes.assign(extractBetween(remainder, "loads ", 0, " kilo"));
  state.direction.assign(contains(line, " Uploads ") ? "Upld" : "Down");
  return true;
}

}  // namespace

bool scanLogLine(ScanState& state, std::string_view line, bool useAlias) {
  const std::string_view remainder =
      line.size() > PrefixLength ? line.substr(PrefixLength) : std::string_view();
  // Most lines hold no marker at all and cost no more than the two hint searches.
  const MarkerHints hints = hintsOf(line, remainder);
  if (hints.user) scanUserLine(state, line, remainder);
  if (hints.alias && useAlias) scanAliasLine(state, line, remainder);
  if (hints.load) scanProtocolLine(state, remainder);
  return hints.kilo && scanTransferLine(state, line, remainder);
}

}  // namespace tavrik
