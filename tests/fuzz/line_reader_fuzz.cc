// Fuzzes the line decoder over the fuzz bytes, handed over in pieces of a
// size that the first byte chooses, against a plain byte-by-byte model of
// the line rules:
// - every LF ends a line, and a CR directly before it is taken with it (a
//   NUL between the CR and the LF is a byte between them);
// - the first CR or LF byte of the data decides what any other CR does:
//   when it is an LF, the CR stays in the line; when it is a CR, the CR ends
//   the line;
// - NUL is dropped wherever it stands;
// - Ctrl-Z or the end of the data ends the last line, and nothing after it is
//   read; a CR right before them leaves nothing to read;
// - a UTF-8 byte-order mark at the very start is passed over, and the first
//   bytes, the mark among them, are kept as they came.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "base/files/line_decoder.h"
#include "tests/unit/piece_source.h"

namespace {

constexpr char CarriageReturn = '\r';
constexpr char LineFeed = '\n';
constexpr char CtrlZ = '\x1A';

/// The lines that the decoder must give.
std::vector<std::string> modelLines(std::string_view bytes) {
  std::vector<std::string> lines;
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
  const std::size_t decider = bytes.find_first_of("\r\n");
  const bool byLineFeed = decider != std::string_view::npos && bytes[decider] == LineFeed;
  std::size_t at = 0;
  bool ended = false;
  while (!ended && at < bytes.size() && bytes[at] != CtrlZ) {
    std::string line;
    for (;;) {
      if (at == bytes.size() || bytes[at] == CtrlZ) {
        ended = true;
        break;
      }
      char c = bytes[at++];
      if (c == LineFeed) break;
      if (c == CarriageReturn && at < bytes.size() && bytes[at] == LineFeed) {
        ++at;
        break;
      }
      if (c == CarriageReturn && !byLineFeed) break;
      if (c != '\0') line += c;
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

[[noreturn]] void report(const std::string& what) {
  std::fprintf(stderr, "line decoder: %s\n", what.c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::vector<std::string> expected = modelLines(bytes);
  try {
    tavrik::testing::PieceSource source(std::string(bytes), data[0] & 0x0F);  // 0: whole blocks
    tavrik::LineDecoder decoder(source);
    std::size_t count = 0;
    for (tavrik::DecodedLine line; decoder.next(line); ++count) {
      if (count == expected.size()) report("a line past the model's last");
      if (line.text != expected[count]) report("line " + std::to_string(count) + " unlike the model's");
      if (line.breakFree && line.text.find_first_of("\r\n") != std::string_view::npos) {
        report("line " + std::to_string(count) + " said to hold no line break holds one");
      }
    }
    if (count != expected.size()) {
      report("the end before the model's, after line " + std::to_string(count));
    }
    if (decoder.leadingBytes() != bytes.substr(0, tavrik::LineDecoder::LeadLength)) {
      report("the first bytes unlike those of the data");
    }
  } catch (const tavrik::RunError& error) {
    report("run error " + std::to_string(static_cast<int>(error.code)));
  }
  return 0;
}
