#include "tests/unit/reference_scanner.h"

#include "scan/scanner.h"

namespace tavrik::testing {
namespace {

constexpr std::size_t None = std::string_view::npos;

bool holds(std::string_view text, std::string_view marker) { return text.find(marker) != None; }

/// The bytes after the first start and skip more, up to the first end searched from the text's start.
std::string between(std::string_view text, std::string_view start, std::size_t skip,
                    std::string_view end) {
  const std::size_t p = text.find(start);
  const std::size_t q = text.find(end);
  if (p == None || q == None || q < p + start.size() + skip) return {};
  return std::string(text.substr(p + start.size() + skip, q - (p + start.size() + skip)));
}

/// The text in quotes, its bytes outside printable ASCII as \xHH; at most 200 bytes of it.
std::string quoted(std::string_view text) {
  std::string out = "\"";
  for (unsigned char c : text.substr(0, 200)) {
    constexpr char Hex[] = "0123456789ABCDEF";
    if (c >= 0x20 && c < 0x7F && c != '\\' && c != '"') {
      out += static_cast<char>(c);
    } else {
      out.append({'\\', 'x', Hex[c >> 4], Hex[c & 15]});
    }
  }
  return out + (text.size() > 200 ? "\"..." : "\"");
}

}  // namespace

bool referenceScanLine(ReferenceScan& scan, std::string_view line, bool useAlias) {
  const std::string_view remainder = line.size() > 12 ? line.substr(12) : std::string_view();
  if (holds(line, "  User: ") || holds(remainder, "NewUser: ")) {
    scan.userName = between(remainder, "User:", 1, " at ");
    scan.baud = between(remainder, " at ", 0, " baud");
  }
  // The alias is the remainder after the marker's 7 bytes; one below 3 bytes changes nothing.
  if (useAlias && holds(line, " Alias:") && remainder.size() >= 7 + 3) {
    scan.userName = remainder.substr(7);
  }
  if (holds(remainder, "Download [") || holds(remainder, "Upload [")) {
    scan.protocol = between(remainder, "[", 0, "]");
  }
  if (holds(remainder, "Download (") || holds(remainder, "Upload (")) {
    scan.protocol = between(remainder, "(", 0, ")");
  }
  if (!holds(remainder, "kilobytes, ")) return false;
  scan.cps = between(remainder, ", ", 0, " cps");
  scan.kilobytes = between(remainder, "loads ", 0, " kilo");
  scan.direction = holds(line, " Uploads ") ? "Upld" : "Down";
  return true;
}

std::string scanDifference(const std::vector<std::string_view>& lines, bool useAlias) {
  ScanState fast;
  ReferenceScan plain;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const bool transfer = scanLogLine(fast, lines[i], useAlias);
    const bool expected = referenceScanLine(plain, lines[i], useAlias);
    const auto differs = [&](std::string_view field, std::string_view got, const std::string& want) {
      return "line " + std::to_string(i + 1) + " " + quoted(lines[i]) + ": " + std::string(field) +
             " is " + quoted(got) + ", not " + quoted(want);
    };
    if (transfer != expected) return differs("the answer", transfer ? "yes" : "no", expected ? "yes" : "no");
    if (fast.userName.view() != plain.userName) return differs("userName", fast.userName, plain.userName);
    if (fast.baud.view() != plain.baud) return differs("baud", fast.baud, plain.baud);
    if (fast.protocol.view() != plain.protocol) return differs("protocol", fast.protocol, plain.protocol);
    // The transfer's fields view its line, and are read only before the next one.
    if (!transfer) continue;
    if (fast.cps != plain.cps) return differs("cps", fast.cps, plain.cps);
    if (fast.kilobytes != plain.kilobytes) return differs("kilobytes", fast.kilobytes, plain.kilobytes);
    if (fast.direction != plain.direction) return differs("direction", fast.direction, plain.direction);
  }
  return {};
}

}  // namespace tavrik::testing
