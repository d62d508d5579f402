// The line-end rules, over sources that hand their bytes over in blocks and pieces.
#include "base/files/line_decoder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "base/errors/interrupts.h"
#include "tests/unit/file_steps.h"
#include "tests/unit/line_cases.h"
#include "tests/unit/piece_source.h"

namespace tavrik {
namespace {

using testing::linesOf;
using testing::PieceSource;

// Checks how a stream of bytes is cut into lines when the source delivers it in pieces of a chosen
// size. This helper builds a source and a decoder for one text and collects the lines; tests that
// look at the decoder's state or at signals build the two themselves. The later tests place line
// ends on block borders and let the decoder pass over lines without an anchor, with a full
// decoding as the reference.
std::vector<std::string> decode(const std::string& bytes, std::size_t pieceSize = 0) {
  PieceSource source(bytes, pieceSize);
  LineDecoder decoder(source);
  return linesOf(decoder);
}

TEST(LineDecoderTest, LineEnds) {
  for (const auto& c : testing::lineCases()) EXPECT_EQ(decode(c.bytes), c.lines) << c.name;
}

TEST(LineDecoderTest, ABlockMayEndAnywhereInALine) {
  for (const auto& c : testing::lineCases()) {
    // Every piece size from one byte to the whole file is tried, so each pair such as CR LF is
    // split at some point. The empty file gets no round here.
    for (std::size_t limit = 1; limit <= c.bytes.size(); ++limit) {
      EXPECT_EQ(decode(c.bytes, limit), c.lines) << c.name << ", blocks of " << limit;
    }
  }
}

TEST(LineDecoderTest, AUtf8ByteOrderMarkIsPassedOverAtTheStartOnly) {
  using namespace std::string_literals;
  const testing::LineCase cases[] = {
      {"mark before a cr lf line", "\xEF\xBB\xBFLOGPATH=a\r\nb\r\n", {"LOGPATH=a", "b"}},
      {"mark before an lf line", "\xEF\xBB\xBF" "a\nb\n", {"a", "b"}},
      {"mark alone", "\xEF\xBB\xBF", {}},
      {"mark and a line end", "\xEF\xBB\xBF\r\n", {""}},
      {"mark and ctrl-z", "\xEF\xBB\xBF\x1A" "a\r\n", {}},
      {"a second mark stays", "\xEF\xBB\xBF\xEF\xBB\xBF" "a\r\n", {"\xEF\xBB\xBF" "a"}},
      {"a mark after the start stays", "a\r\n\xEF\xBB\xBF" "b\r\n", {"a", "\xEF\xBB\xBF" "b"}},
      {"half a mark stays", "\xEF\xBB" "a\r\n", {"\xEF\xBB" "a"}},
      {"a utf-16 mark stays", "\xFF\xFE" "a\0\r\0"s, {"\xFF\xFE" "a", ""}},
  };
  for (const auto& c : cases) {
    for (std::size_t limit = 0; limit <= c.bytes.size(); ++limit) {
      EXPECT_EQ(decode(c.bytes, limit), c.lines) << c.name << ", blocks of " << limit;
    }
  }
}

TEST(LineDecoderTest, TheLeadingBytesAreTheFirstOfTheSourceEvenInPieces) {
  using namespace std::string_literals;
  for (const std::string& bytes : {"\xEF\xBB\xBFLOGPATH=x\r\n"s, "\x1F\x8B\x08\0\0\0\x1A\r\x0A\n"s,
                                   "ab"s, ""s}) {
    for (const std::size_t piece : {0, 1, 3}) {
      PieceSource source(bytes, piece);
      LineDecoder decoder(source);
      linesOf(decoder);
      EXPECT_EQ(decoder.leadingBytes(), bytes.substr(0, LineDecoder::LeadLength)) << piece;
    }
  }
}

TEST(LineDecoderTest, ASignalTakesEffectAtTheEndOfTheBlock) {
  PieceSource source("aaaa\r\nbbbb\r\ncccc\r\ndddd\r\n", 12);
  LineDecoder decoder(source);
  DecodedLine line;
  ASSERT_TRUE(decoder.next(line));
  pendingSignal = SIGINT;
  ASSERT_TRUE(decoder.next(line)) << "the next line lies in the block read";
  EXPECT_EQ(line.text, "bbbb");
  EXPECT_THROW(decoder.next(line), BreakRequest);
  pendingSignal = SIGTERM;
  EXPECT_THROW(decoder.next(line), TerminationRequest);
}

TEST(LineDecoderTest, NothingIsReadAfterTheEndEvenWhenTheFileGrows) {
  PieceSource source("a\r");
  LineDecoder decoder(source);
  DecodedLine line;
  ASSERT_TRUE(decoder.next(line));
  EXPECT_EQ(line.text, "a");
  // The end is remembered once it has been met. Otherwise the late LF would complete the CR LF or
  // be taken as text.
  source.append("\nb\r\n");
  EXPECT_FALSE(decoder.next(line)) << "the LF that came late must not begin a line";
}

TEST(LineDecoderTest, LinesAcrossBlocksAndVeryLongLines) {
  std::string longLine(300000, 'x');
  longLine[123456] = '\n';
  std::string bytes;
  std::vector<std::string> expected;
  for (int i = 0; i < 20000; ++i) {
    expected.push_back("line " + std::to_string(i));
    bytes += expected.back() + "\r\n";
  }
  bytes += longLine + "\r\n" + "tail";
  expected.push_back(longLine.substr(0, 123456));  // an LF ends a line of a CR file too
  expected.push_back(longLine.substr(123457));
  expected.push_back("tail");
  EXPECT_EQ(decode(bytes), expected);
}

// The first line end may lie past the first block, or be cut by a block end.
TEST(LineDecoderTest, TheDecidingByteAtAndAcrossBlockEnds) {
  const std::size_t block = LineDecoder::Block;
  const std::string head(block - 1, 'h');
  const struct {
    const char* name;
    std::string bytes;
    std::vector<std::string> lines;
  } cases[] = {
      {"lf as the block's last byte", head + "\nb\rc\n", {head, "b\rc"}},
      {"cr as the block's last byte", head + "\rb\nc\r", {head, "b", "c"}},
      {"cr lf across the block end, then lf", head + "\r\nb\nc\r\n", {head, "b", "c"}},
      {"cr as the block's last byte, then lf cr", head + "\rb\n\rc", {head, "b", "", "c"}},
      {"lf in the second block", head + "hh\nb\rc\n", {head + "hh", "b\rc"}},
      {"cr in the second block", head + "hh\rb\nc\r", {head + "hh", "b", "c"}},
      {"lf after a cr lf across the block end", "a\n" + head.substr(2) + "\r\nc\rd\n",
       {"a", head.substr(2), "c\rd"}},
  };
  for (const auto& c : cases) {
    for (std::size_t limit : {std::size_t{0}, block - 1, block + 1, std::size_t{4096}}) {
      EXPECT_EQ(decode(c.bytes, limit), c.lines) << c.name << ", blocks of " << limit;
    }
  }
}

/// Whether the block pass anchors a line: it holds "r:" or "lo", or "s:" with aliases.
bool anchored(std::string_view line, bool aliases) {
  return line.find("r:") != line.npos || line.find("lo") != line.npos ||
         (aliases && line.find("s:") != line.npos);
}

/// Runs of plain lines, some longer than a step, between lines with an anchor
/// or a pair that anchors only with aliases; no NUL or Ctrl-Z. The lines end
/// in one of lineEnds, the first line in the first of them.
std::string plainRuns(std::mt19937& random, const std::vector<std::string_view>& lineEnds) {
  constexpr std::string_view Plain = "abcdefghijk mnopq tuvwxyz:0123456789";
  constexpr std::string_view Pairs[] = {"r:", "lo", "s:"};
  std::string bytes;
  while (bytes.size() < 3 * LineDecoder::Block) {
    const std::size_t length = random() % 8 == 0 ? random() % 400 : random() % 90;
    std::string line;
    for (std::size_t i = 0; i < length; ++i) line += Plain[random() % Plain.size()];
    if (random() % 12 == 0) line.insert(random() % (line.size() + 1), Pairs[random() % std::size(Pairs)]);
    const std::size_t end = bytes.empty() ? 0 : random() % lineEnds.size();
    bytes += line;
    bytes += lineEnds[end];
  }
  return bytes;
}

/// The LFs that stop the block pass: in a CR file, an LF that follows no CR
/// at the first byte of a step.
std::size_t stoppingLineFeeds(std::string_view bytes) {
  const std::size_t decider = bytes.find_first_of("\r\n");
  if (decider == bytes.npos || bytes[decider] == '\n') return 0;
  std::size_t count = 0;
  for (std::size_t at = BlockStep; at < bytes.size(); at += BlockStep) {
    count += bytes[at] == '\n' && bytes[at - 1] != '\r';
  }
  return count;
}

/// The lines of bytes that hold no NUL or Ctrl-Z and end in a line end, byte
/// by byte: every LF ends one, with a CR directly before it, and in a CR
/// file so does any other CR.
std::vector<std::string> linesByTheRules(std::string_view bytes) {
  const bool crFile = bytes[bytes.find_first_of("\r\n")] == '\r';
  std::vector<std::string> lines(1);
  for (std::size_t at = 0; at < bytes.size(); ++at) {
    const bool crLf = bytes.substr(at, 2) == "\r\n";
    if (bytes[at] == '\n' || crLf || (bytes[at] == '\r' && crFile)) {
      lines.emplace_back();
      at += crLf;
    } else {
      lines.back() += bytes[at];
    }
  }
  lines.pop_back();  // the line end of the last line begins none
  return lines;
}

/// The line ends of plainRuns's files: each alone, and all three mixed.
const std::vector<std::vector<std::string_view>> MixesOfLineEnds = {
    {"\r\n"}, {"\r"}, {"\n"}, {"\r\n", "\n", "\r"}};

TEST(LineDecoderTest, PassingOverPlainLinesGivesEveryLineWithAnAnchor) {
  std::mt19937 random(11);
  for (const std::vector<std::string_view>& ends : MixesOfLineEnds) {
    for (const bool aliases : {false, true}) {
      const std::string bytes = plainRuns(random, ends);
      const std::vector<std::string> all = decode(bytes);
      EXPECT_EQ(all, linesByTheRules(bytes));
      PieceSource source(bytes);
      LineDecoder decoder(source);
      decoder.passOverPlainLines(aliases);
      const std::vector<std::string> given = linesOf(decoder);
      // The lines given are lines of the file in order, with every anchored one among them.
      std::size_t taken = 0;
      std::size_t plainGiven = 0;
      for (const std::string& line : all) {
        if (taken < given.size() && given[taken] == line) {
          plainGiven += !anchored(line, aliases);
          ++taken;
        } else {
          EXPECT_FALSE(anchored(line, aliases)) << "passed over " << line;
        }
      }
      EXPECT_EQ(taken, given.size()) << "a line given is no line of the file";
      // Only the first line, those at a block's end and those that end in an
      // LF that stops may come without an anchor.
      EXPECT_LE(plainGiven, 1 + 2 * (bytes.size() / LineDecoder::Block + 1) + stoppingLineFeeds(bytes));
      EXPECT_GT(given.size(), 200u);
    }
  }
}

TEST(LineDecoderTest, PassingOverFromALaterLineOnGivesEveryLineBeforeAndEveryAnchoredOneAfter) {
  std::mt19937 random(12);
  for (const std::vector<std::string_view>& ends : MixesOfLineEnds) {
    for (const bool aliases : {false, true}) {
      const std::string bytes = plainRuns(random, ends);
      const std::vector<std::string> all = decode(bytes);
      for (const std::size_t from : {std::size_t{1}, std::size_t{7}, all.size() / 2}) {
        PieceSource source(bytes);
        LineDecoder decoder(source);
        decoder.anchorAliases(aliases);
        std::vector<std::string> given;
        DecodedLine line;
        while (given.size() < from && decoder.next(line)) given.emplace_back(line.text);
        ASSERT_EQ(given, std::vector<std::string>(all.begin(), all.begin() + from));
        decoder.passOverPlainLines(aliases);
        for (const std::string& rest : linesOf(decoder)) given.push_back(rest);
        std::size_t taken = 0;
        for (const std::string& expected : all) {
          if (taken < given.size() && given[taken] == expected) {
            ++taken;
          } else {
            EXPECT_FALSE(anchored(expected, aliases)) << "passed over " << expected << " after " << from;
          }
        }
        EXPECT_EQ(taken, given.size()) << "a line given is no line of the file, after " << from;
      }
    }
  }
}

// A source expected to be short is read into a short block, which grows to a
// whole one when a read fills it: the lines stay the same.
TEST(LineDecoderTest, ASourceLongerThanExpectedGivesTheSameLines) {
  std::mt19937 random(5);
  std::vector<std::string> sources = {plainRuns(random, {"\r\n"}), plainRuns(random, {"\n"}),
                                      plainRuns(random, {"\r\n", "\n", "\r"})};
  for (const auto& c : testing::lineCases()) sources.push_back(c.bytes);
  for (const std::string& bytes : sources) {
    const std::vector<std::string> lines = decode(bytes);
    for (const std::uint64_t expected : {0, 1, 63, 64, 1000}) {
      PieceSource source(bytes);
      LineDecoder decoder(source, expected);
      EXPECT_EQ(linesOf(decoder), lines) << bytes.size() << " bytes, " << expected << " expected";
    }
  }
}

}  // namespace
}  // namespace tavrik
