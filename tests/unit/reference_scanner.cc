#include "tests/unit/reference_scanner.h"

#include <initializer_list>
#include <memory>
#include <stdexcept>

#include "base/files/line_decoder.h"
#include "scan/scanner.h"
#include "tests/unit/piece_source.h"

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

namespace {

/// Whether the decoder gives these lines and no more. Every line is taken
/// all the same, so that the decoder runs to the end of its bytes.
bool givesLines(LineDecoder& decoder, std::initializer_list<std::string_view> lines) {
  std::size_t count = 0;
  bool same = true;
  for (DecodedLine decoded; decoder.next(decoded); ++count) {
    same = same && count < lines.size() && decoded.text == lines.begin()[count];
  }
  return same && count == lines.size();
}

/// Scans line as the program does: decoded from a file after a line that
/// puts it at place in its step, by CR LF or LF, passed over when the block
/// pass finds no anchor in it and scanned by the anchors it finds otherwise;
/// a line that does not come out of a file whole is scanned as text.
class MarkedScanner {
 public:
  explicit MarkedScanner(bool useAlias) : useAlias_(useAlias) {}

  bool scan(std::string_view line, std::size_t place) {
    const std::string filler(place % BlockStep, 'x');
    const std::string lineEnd = place / 7 % 2 == 0 ? "\r\n" : "\n";
    // Closing brackets right after the line, which a search for the line's must not take.
    const std::string after = ")]";
    std::string bytes = filler + lineEnd + std::string(line) + lineEnd + after;
    PieceSource plainSource(bytes);
    LineDecoder plain(plainSource, bytes.size());
    if (!givesLines(plain, {filler, line, after})) return scanLogLine(state, line, useAlias_);
    // The transfer's fields view the decoder's block: it lives until the next line.
    decoder_.reset();
    const std::size_t size = bytes.size();
    source_ = std::make_unique<PieceSource>(std::move(bytes));
    decoder_ = std::make_unique<LineDecoder>(*source_, size);
    decoder_->passOverPlainLines(useAlias_);
    DecodedLine decoded;
    // The first line comes out of line, and is given whatever it holds.
    if (!decoder_->next(decoded)) throw std::logic_error("the decoder gave no first line");
    if (decoded.text == filler && !decoder_->next(decoded)) return false;  // no anchor: no marker
    // The last line stops at the block end: it comes when the line had no anchor.
    if (decoded.text == after && line != after) return false;
    if (decoded.text != line) throw std::logic_error("the decoder gave a line passed over");
    return scanLogLine(state, decoded, useAlias_);
  }

  ScanState state;

 private:
  bool useAlias_;
  std::unique_ptr<PieceSource> source_;
  std::unique_ptr<LineDecoder> decoder_;
};

/// Names the first field of scan that differs from plain, or gives "".
std::string fieldDifference(const ScanState& fast, const ReferenceScan& plain, bool transfer) {
  const auto differs = [](std::string_view field, std::string_view got, const std::string& want) {
    return std::string(field) + " is " + quoted(got) + ", not " + quoted(want);
  };
  if (fast.userName.view() != plain.userName) return differs("userName", fast.userName, plain.userName);
  if (fast.baud.view() != plain.baud) return differs("baud", fast.baud, plain.baud);
  if (fast.protocol.view() != plain.protocol) return differs("protocol", fast.protocol, plain.protocol);
  // The transfer's fields view its line, and are read only before the next one.
  if (!transfer) return {};
  if (fast.cps != plain.cps) return differs("cps", fast.cps, plain.cps);
  if (fast.kilobytes != plain.kilobytes) return differs("kilobytes", fast.kilobytes, plain.kilobytes);
  if (fast.direction != plain.direction) return differs("direction", fast.direction, plain.direction);
  return {};
}

}  // namespace

std::string scanDifference(const std::vector<std::string_view>& lines, bool useAlias) {
  ScanState fast;
  MarkedScanner marked(useAlias);
  ReferenceScan plain;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const bool transfer = scanLogLine(fast, lines[i], useAlias);
    const bool markedTransfer = marked.scan(lines[i], i);
    const bool expected = referenceScanLine(plain, lines[i], useAlias);
    const auto where = [&] { return "line " + std::to_string(i + 1) + " " + quoted(lines[i]) + ": "; };
    const auto answer = [](bool yes) { return yes ? "yes" : "no"; };
    if (transfer != expected) {
      return where() + "the answer is " + answer(transfer) + ", not " + answer(expected);
    }
    if (markedTransfer != expected) {
      return where() + "the answer by anchors is " + answer(markedTransfer) + ", not " + answer(expected);
    }
    if (std::string d = fieldDifference(fast, plain, transfer); !d.empty()) return where() + d;
    if (std::string d = fieldDifference(marked.state, plain, transfer); !d.empty()) {
      return where() + "by anchors, " + d;
    }
  }
  return {};
}

}  // namespace tavrik::testing
