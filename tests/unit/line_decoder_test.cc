// The line-end rules, over sources that hand their bytes over in blocks and pieces.
#include "base/files/line_decoder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <random>
#include <string>
#include <vector>

#include "base/errors/interrupts.h"
#include "tests/unit/file_steps.h"
#include "tests/unit/line_cases.h"
#include "tests/unit/piece_source.h"

namespace tavrik {
namespace {

using testing::linesOf;
using testing::PieceSource;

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
    for (std::size_t limit = 1; limit <= c.bytes.size(); ++limit) {
      EXPECT_EQ(decode(c.bytes, limit), c.lines) << c.name << ", blocks of " << limit;
    }
  }
}

TEST(LineDecoderTest, ASignalTakesEffectAtTheEndOfTheBlock) {
  PieceSource source("a\r\nb\r\nc\r\nd\r\n", 6);
  LineDecoder decoder(source);
  DecodedLine line;
  ASSERT_TRUE(decoder.next(line));
  pendingSignal = SIGINT;
  ASSERT_TRUE(decoder.next(line)) << "the next line lies in the block read";
  EXPECT_EQ(line.text, "b");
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
  expected.push_back(longLine);
  expected.push_back("tail");
  EXPECT_EQ(decode(bytes), expected);
}

TEST(LineDecoderTest, LinesThatEndInLfAloneAreNotedInACrFileOnly) {
  const struct {
    std::string bytes;
    bool noted;
  } cases[] = {
      {"a\r\nb\nc\r\n", true},  {"a\rb\n\rc", true},    {"a\nb\n", false},
      {"a\nb\r\nc\rd\n", false}, {"a\r\nb\r\n", false}, {"ab", false},
      {"", false},
  };
  for (const auto& c : cases) {
    for (std::size_t limit : {0, 1}) {
      PieceSource source(c.bytes, limit);
      LineDecoder decoder(source);
      linesOf(decoder);
      EXPECT_EQ(decoder.heldLoneLineFeeds(), c.noted) << c.bytes << ", blocks of " << limit;
    }
  }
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
      {"cr as the block's last byte", head + "\rb\nc\r", {head, "b\nc"}},
      {"cr lf across the block end, then lf", head + "\r\nb\nc\r\n", {head, "b\nc"}},
      {"lf in the second block", head + "hh\nb\rc\n", {head + "hh", "b\rc"}},
      {"cr in the second block", head + "hh\rb\nc\r", {head + "hh", "b\nc"}},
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
/// or a pair that anchors only with aliases; no NUL, Ctrl-Z or lone LF.
std::string plainRuns(std::mt19937& random, std::string_view lineEnd) {
  constexpr std::string_view Plain = "abcdefghijk mnopq tuvwxyz:0123456789";
  constexpr std::string_view Pairs[] = {"r:", "lo", "s:"};
  std::string bytes;
  while (bytes.size() < 3 * LineDecoder::Block) {
    const std::size_t length = random() % 8 == 0 ? random() % 400 : random() % 90;
    std::string line;
    for (std::size_t i = 0; i < length; ++i) line += Plain[random() % Plain.size()];
    if (random() % 12 == 0) line.insert(random() % (line.size() + 1), Pairs[random() % std::size(Pairs)]);
    bytes += line;
    bytes += lineEnd;
  }
  return bytes;
}

TEST(LineDecoderTest, PassingOverPlainLinesGivesEveryLineWithAnAnchor) {
  std::mt19937 random(11);
  for (const std::string_view lineEnd : {"\r\n", "\r", "\n"}) {
    for (const bool aliases : {false, true}) {
      const std::string bytes = plainRuns(random, lineEnd);
      const std::vector<std::string> all = decode(bytes);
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
      // Only the first line and those at a block's end may come without an anchor.
      EXPECT_LE(plainGiven, 1 + 2 * (bytes.size() / LineDecoder::Block + 1));
      EXPECT_GT(given.size(), 200u);
    }
  }
}

// A source expected to be short is read into a short block, which grows to a
// whole one when a read fills it: the lines stay the same.
TEST(LineDecoderTest, ASourceLongerThanExpectedGivesTheSameLines) {
  std::mt19937 random(5);
  std::vector<std::string> sources = {plainRuns(random, "\r\n"), plainRuns(random, "\n")};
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
