// Fuzzes LineFiles::atEnd and readLine, or a LineReader, over a file that
// holds the fuzz bytes, read in pieces of a size that the first byte chooses,
// against a plain byte-by-byte model of the line rules.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "base/line_files.h"
#include "tests/unit/memory_system.h"

namespace {

constexpr char CarriageReturn = '\r';
constexpr char LineFeed = '\n';
constexpr char CtrlZ = '\x1A';

/// The lines that a reader asking atEnd before every readLine must get.
std::vector<std::string> modelLines(std::string_view bytes) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  bool ended = false;
  while (!ended && at < bytes.size() && bytes[at] != CtrlZ) {
    std::string line;
    bool afterLineFeed = false;
    for (;;) {
      if (at == bytes.size() || bytes[at] == CtrlZ) {
        ended = true;
        break;
      }
      char c = bytes[at++];
      if (c == CarriageReturn && !afterLineFeed) {
        if (at < bytes.size() && bytes[at] == LineFeed) ++at;
        break;
      }
      if (c == '\0') continue;  // dropped, and an LF before it still counts as directly before
      line += c;
      afterLineFeed = c == LineFeed;
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

[[noreturn]] void report(const std::string& what) {
  std::fprintf(stderr, "line reader: %s\n", what.c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  tavrik::testing::MemorySystem host;
  host.readLimit = data[0] & 0x0F;  // 0 reads whole blocks
  const bool byReader = (data[0] & 0x10) != 0;
  host.addFile("/in.log", std::string(bytes));
  std::vector<std::string> expected = modelLines(bytes);
  try {
    tavrik::LineFiles files(host);
    int channel = files.nextFreeChannel(tavrik::Subject::Log);
    files.openForReading("IN.LOG", channel, true, tavrik::Subject::Log);
    tavrik::LineReader reader = files.readerOf(channel);
    std::size_t count = 0;
    for (std::string_view line; byReader ? reader.next(line) : !files.atEnd(channel); ++count) {
      if (count == expected.size()) report("a line past the model's last");
      if (!byReader) line = files.readLine(channel);
      if (line != expected[count]) {
        report("line " + std::to_string(count) + " unlike the model's");
      }
    }
    if (count != expected.size()) {
      report("the end before the model's, after line " + std::to_string(count));
    }
    files.closeFile(channel);
  } catch (const tavrik::RunError& error) {
    report("run error " + std::to_string(static_cast<int>(error.code)));
  }
  return 0;
}
