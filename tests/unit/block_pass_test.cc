// The block pass: each form against a byte-by-byte model, and the marks used
// as the line decoder will use them.
#include "base/bytes/block_pass.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <new>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "scan/scanner.h"

namespace tavrik {
namespace {

using namespace std::string_view_literals;

constexpr BlockPassOptions AllOptions[] = {
    {LineEnds::CarriageReturn, false},
    {LineEnds::CarriageReturn, true},
    {LineEnds::LineFeed, false},
    {LineEnds::LineFeed, true},
};

std::string nameOf(BlockPassOptions options) {
  return std::string(options.lineEnds == LineEnds::LineFeed ? "LF" : "CR") +
         (options.aliases ? " file, aliases" : " file");
}

void setMark(std::vector<StepMarks>& marks, std::uint64_t StepMarks::*which, std::size_t at) {
  marks[at / BlockStep].*which |= std::uint64_t{1} << (at % BlockStep);
}

/// The marks byte by byte, straight from their definition.
std::vector<StepMarks> modelMarks(std::string_view block, BlockPassOptions options) {
  std::vector<StepMarks> marks(marksFor(block.size()), StepMarks{0, 0, 0});
  const bool lineFeedFile = options.lineEnds == LineEnds::LineFeed;
  for (std::size_t at = 0; at < block.size(); ++at) {
    const char byte = block[at];
    const bool afterCarriageReturn = at > 0 && block[at - 1] == '\r';
    const bool hasNext = at + 1 < block.size();
    const char next = hasNext ? block[at + 1] : '\0';
    const bool loneLineFeed = byte == '\n' && !afterCarriageReturn;
    // In a CR file, the byte before a step's first lies in the step before.
    const bool stoppingLineFeed = !lineFeedFile && loneLineFeed && at % BlockStep == 0;
    const bool end = (loneLineFeed && !stoppingLineFeed) ||
                     (lineFeedFile ? byte == '\r' && next == '\n' : byte == '\r' && hasNext);
    const bool anchor = (byte == 'r' && next == ':') || (byte == 'l' && next == 'o') ||
                        (options.aliases && byte == 's' && next == ':');
    const bool stop = byte == '\0' || byte == '\x1A' || stoppingLineFeed;
    if (end) setMark(marks, &StepMarks::ends, at);
    if (anchor) setMark(marks, &StepMarks::anchors, at);
    if (stop) setMark(marks, &StepMarks::stops, at);
  }
  setMark(marks, &StepMarks::stops, block.size());
  return marks;
}

/// The marks of one form for block, copied to a heap block of its exact size
/// so that a read outside it is caught by the address sanitizer.
std::vector<StepMarks> marksOf(const BlockPassForm& form, std::string_view block, BlockPassOptions options) {
  const auto exact = std::make_unique<char[]>(block.size());
  block.copy(exact.get(), block.size());
  std::vector<StepMarks> marks(marksFor(block.size()), StepMarks{~0ULL, ~0ULL, ~0ULL});
  form.passFor(options)(exact.get(), block.size(), marks.data());
  return marks;
}

/// The marks as one letter a byte and one for the block end: E end, A
/// anchor, S stop, '.' none (no byte has two marks in the cases below).
std::string picture(const std::vector<StepMarks>& marks, std::size_t size) {
  std::string letters;
  for (std::size_t at = 0; at <= size; ++at) {
    const StepMarks& step = marks[at / BlockStep];
    const std::uint64_t bit = std::uint64_t{1} << (at % BlockStep);
    letters += (step.ends & bit) ? 'E' : (step.anchors & bit) ? 'A' : (step.stops & bit) ? 'S' : '.';
  }
  return letters;
}

TEST(BlockPass, ThePortableFormIsAlwaysThereAndFirst) {
  ASSERT_FALSE(blockPassForms().empty());
  EXPECT_EQ(blockPassForms().front().name, "portable");
  for (BlockPassOptions options : AllOptions) {
    EXPECT_EQ(blockPassFor(options), blockPassForms().back().passFor(options));
  }
}

TEST(BlockPass, MarksTheLineEndsAnchorsAndStopsOfSmallBlocks) {
  struct Case {
    std::string_view block;
    BlockPassOptions options;
    std::string_view marks;
  };
  constexpr BlockPassOptions Cr{LineEnds::CarriageReturn, false};
  constexpr BlockPassOptions CrAliases{LineEnds::CarriageReturn, true};
  constexpr BlockPassOptions Lf{LineEnds::LineFeed, false};
  const Case cases[] = {
      {""sv, Cr, "S"},
      {"ab\r\ncd\rx"sv, Cr, "..E...E.S"},
      {"ab\r"sv, Cr, "...S"},           // whether an LF follows is not known yet
      {"a\nb\r\n\n"sv, Cr, ".E.E.ES"},  // an LF not after a CR ends a line too
      {"\nx"sv, Cr, "S.S"},             // at a step's first byte it stops; the byte before the block is no CR
      {"ab\n"sv, Cr, "..ES"},           // an LF ends a line as the block's last byte
      {"\r\n\r"sv, Cr, "E..S"},
      {"a\0b\x1A"sv, Cr, ".S.SS"},
      {"User: lo"sv, Cr, "...A..A.S"},
      {"Alias: r:"sv, Cr, ".......A.S"},
      {"Alias: r:"sv, CrAliases, "....A..A.S"},
      {"l"sv, Cr, ".S"},  // a pair cut by the block end is no anchor
      {"ab\r\ncd\nx\r\r\n"sv, Lf, "..E...E..E.S"},
      {"\n\r"sv, Lf, "E.S"},
      {"a\rb\r"sv, Lf, "....S"},  // a CR not before an LF stays in the line
      {"a\0\x1A\r\n"sv, Lf, ".SSE.S"},
  };
  const std::string x63(63, 'x');
  const std::string dots63(63, '.');
  const std::string acrossSteps[] = {x63 + "y\n\r\n", dots63 + ".SE.S", x63 + "\r\n\n", dots63 + "E.ES"};
  std::vector<Case> all(std::begin(cases), std::end(cases));
  all.push_back({acrossSteps[0], Cr, acrossSteps[1]});  // an LF that follows no CR stops at a step's first byte
  all.push_back({acrossSteps[2], Cr, acrossSteps[3]});  // a CR LF across two steps ends one line
  for (const Case& c : all) {
    const std::string_view expected = c.marks;
    for (const BlockPassForm& form : blockPassForms()) {
      SCOPED_TRACE(std::string(form.name) + ", " + nameOf(c.options) + ": " + std::string(c.block));
      EXPECT_EQ(picture(marksOf(form, c.block, c.options), c.block.size()), expected);
    }
  }
}

/// Bytes that the pass looks for, most of them often, with others among them.
std::string hostileBlock(std::mt19937& random, std::size_t size) {
  constexpr std::string_view Often = "\r\n\r\n\0\x1Arrssllo::o  \t\x80\xFFxx"sv;
  std::string block(size, ' ');
  for (char& byte : block) {
    const unsigned pick = random() % 64;
    byte = pick < Often.size() ? Often[pick] : static_cast<char>(random());
  }
  return block;
}

TEST(BlockPass, ThePortableFormMarksAsTheModelDoes) {
  std::mt19937 random(18);
  for (std::size_t size = 0; size <= 4 * BlockStep + 1; ++size) {
    for (int round = 0; round < 8; ++round) {
      const std::string block = hostileBlock(random, size);
      for (BlockPassOptions options : AllOptions) {
        SCOPED_TRACE(nameOf(options) + ", size " + std::to_string(size));
        EXPECT_EQ(marksOf(blockPassForms().front(), block, options), modelMarks(block, options));
      }
    }
  }
}

/// Frees a block placed by PlacedBlock.
struct AlignedDelete {
  void operator()(char* room) const { ::operator delete(room, std::align_val_t{BlockStep}); }
};

/// A block copied to offset bytes past an alignment of a step, at the very
/// end of a heap block, so that the address sanitizer catches a read past it;
/// the bytes before it are CRs, which would change the marks of an LF read.
class PlacedBlock {
 public:
  PlacedBlock(std::string_view block, std::size_t offset)
      : room_(static_cast<char*>(::operator new(offset + block.size(), std::align_val_t{BlockStep}))),
        bytes_(room_.get() + offset) {
    std::fill_n(room_.get(), offset, '\r');
    block.copy(bytes_, block.size());
  }
  const char* bytes() const { return bytes_; }

 private:
  std::unique_ptr<char, AlignedDelete> room_;
  char* bytes_;
};

// Each form's tail and the carries from step to step, at every size that
// ends in a tail of each length after none, one or two whole steps.
TEST(BlockPass, EveryFormMarksAsTheModelDoesAtEverySizeAndAlignment) {
  std::mt19937 random(192);
  for (std::size_t size = 0; size <= 3 * BlockStep; ++size) {
    for (std::size_t offset = 0; offset < BlockStep; ++offset) {
      const std::string block = hostileBlock(random, size);
      const PlacedBlock placed(block, offset);
      for (BlockPassOptions options : AllOptions) {
        const std::vector<StepMarks> expected = modelMarks(block, options);
        for (const BlockPassForm& form : blockPassForms()) {
          std::vector<StepMarks> marks(marksFor(size), StepMarks{~0ULL, ~0ULL, ~0ULL});
          form.passFor(options)(placed.bytes(), size, marks.data());
          if (marks == expected) continue;
          ADD_FAILURE() << form.name << ", " << nameOf(options) << ", offset " << offset << ", size " << size;
          return;
        }
      }
    }
  }
}

TEST(BlockPass, EveryFormMarksAsThePortableOneAtEveryAlignmentAndBlockEnd) {
  std::mt19937 random(64);
  const BlockPassForm& portable = blockPassForms().front();
  // The block lies at every offset from an alignment of a step, amid bytes that would be marked.
  std::string room(8 * BlockStep, '\r');
  for (std::size_t offset = 0; offset < BlockStep; ++offset) {
    for (std::size_t size : {std::size_t{0}, std::size_t{1}, BlockStep - 1, BlockStep, BlockStep + 1,
                             2 * BlockStep + offset, 3 * BlockStep + 7, 5 * BlockStep}) {
      const std::string block = hostileBlock(random, size);
      alignas(BlockStep) char placed[8 * BlockStep];
      room.copy(placed, room.size());
      block.copy(placed + offset, size);
      std::vector<StepMarks> expected(marksFor(size));
      for (BlockPassOptions options : AllOptions) {
        portable.passFor(options)(placed + offset, size, expected.data());
        for (const BlockPassForm& form : blockPassForms()) {
          std::vector<StepMarks> marks(marksFor(size));
          form.passFor(options)(placed + offset, size, marks.data());
          SCOPED_TRACE(std::string(form.name) + ", " + nameOf(options) + ", offset " +
                       std::to_string(offset) + ", size " + std::to_string(size));
          EXPECT_EQ(marks, expected);
        }
      }
    }
  }
}

TEST(BlockPass, EveryFormMarksALargeBlockAsThePortableOne) {
  std::mt19937 random(128);
  // Mostly plain text with a line end now and then, as in a log.
  std::string block = hostileBlock(random, 128 * 1024 + 5);
  for (char& byte : block) {
    if (random() % 4 != 0) byte = static_cast<char>('a' + random() % 26);
  }
  for (BlockPassOptions options : AllOptions) {
    const std::vector<StepMarks> expected = marksOf(blockPassForms().front(), block, options);
    for (const BlockPassForm& form : blockPassForms()) {
      SCOPED_TRACE(std::string(form.name) + ", " + nameOf(options));
      EXPECT_EQ(marksOf(form, block, options), expected);
    }
  }
}

/// A line cut from a block by its marks alone.
struct CutLine {
  std::string_view text;
  bool anchored;
};

/// The lines of a block that holds no NUL or Ctrl-Z, cut as the line decoder
/// cuts them: a line runs to its end mark, and a CR LF ends it as one; an LF
/// that stops is a line end that the decoder takes byte by byte.
std::vector<CutLine> cutLines(std::string_view block, const std::vector<StepMarks>& marks) {
  const auto marked = [&](std::uint64_t StepMarks::*which, std::size_t at) {
    return (marks[at / BlockStep].*which >> (at % BlockStep) & 1) != 0;
  };
  std::vector<CutLine> lines;
  std::size_t start = 0;
  bool anchored = false;
  for (std::size_t at = 0; at < block.size(); ++at) {
    const bool stop = marked(&StepMarks::stops, at);
    EXPECT_TRUE(!stop || block[at] == '\n') << "a stop at " << at;
    anchored = anchored || marked(&StepMarks::anchors, at);
    if (!marked(&StepMarks::ends, at) && !stop) continue;
    lines.push_back({block.substr(start, at - start), anchored});
    start = at + (block[at] == '\r' && block[at + 1] == '\n' ? 2 : 1);
    at = start - 1;
    anchored = false;
  }
  return lines;
}

/// Lines of marker pieces, CRs and LFs, each with lineEnd; no NUL or Ctrl-Z.
std::string logBlock(std::mt19937& random, std::string_view lineEnd, std::size_t lines) {
  constexpr std::string_view Pieces[] = {
      "12-23 14:03 ", "  User: ", "NewUser: ", " Alias: ",  "Download [", "Upload (",
      "kilobytes, ",  "loads ",   " kilo",     " Uploads ", " at ",       " baud",
      "Xm] ",         "r",        "s",         "l",         ":",          "o",
      "word ",        "\r",       "\n"};
  std::string block;
  for (std::size_t line = 0; line < lines; ++line) {
    for (unsigned piece = random() % 6; piece > 0; --piece) block += Pieces[random() % std::size(Pieces)];
    block += lineEnd;
  }
  return block;
}

TEST(BlockPass, ALineWithoutAnAnchorIsOneTheScannerTakesNothingFrom) {
  std::mt19937 random(3);
  for (const bool aliases : {false, true}) {
    // In a CR file the pieces' CRs and LFs end lines too.
    const std::string block = logBlock(random, "\r\n", 2000);
    std::vector<StepMarks> marks(marksFor(block.size()));
    blockPassFor({LineEnds::CarriageReturn, aliases})(block.data(), block.size(), marks.data());
    std::size_t plain = 0;
    for (const CutLine& line : cutLines(block, marks)) {
      if (line.anchored) continue;
      ++plain;
      ScanState state;
      state.userName.assign("u");
      state.baud.assign("b");
      state.protocol.assign("p");
      SCOPED_TRACE(std::string(line.text));
      EXPECT_FALSE(scanLogLine(state, line.text, aliases));
      EXPECT_EQ(state.userName.view(), "u");
      EXPECT_EQ(state.baud.view(), "b");
      EXPECT_EQ(state.protocol.view(), "p");
    }
    EXPECT_GT(plain, 100u);
  }
}

/// The lines of a block by the rules of its kind of file, byte by byte.
std::vector<std::string_view> linesByRule(std::string_view block, LineEnds ends) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  for (std::size_t at = 0; at < block.size(); ++at) {
    const bool crLf = block[at] == '\r' && at + 1 < block.size() && block[at + 1] == '\n';
    const bool end = block[at] == '\n' || (ends == LineEnds::LineFeed ? crLf : block[at] == '\r');
    if (!end) continue;
    lines.push_back(block.substr(start, at - start));
    start = at + (crLf ? 2 : 1);
    at = start - 1;
  }
  return lines;
}

TEST(BlockPass, LinesCutByTheMarksAreTheLinesOfTheFile) {
  std::mt19937 random(7);
  struct Case {
    LineEnds ends;
    std::string_view lineEnd;
  };
  for (const Case& c : {Case{LineEnds::CarriageReturn, "\r\n"}, Case{LineEnds::CarriageReturn, "\r"},
                        Case{LineEnds::LineFeed, "\n"}, Case{LineEnds::LineFeed, "\r\n"}}) {
    std::string block = logBlock(random, c.lineEnd, 500);
    block += "last";  // not ended within the block
    for (const BlockPassForm& form : blockPassForms()) {
      SCOPED_TRACE(std::string(form.name) + ", " + nameOf({c.ends, false}));
      std::vector<StepMarks> marks(marksFor(block.size()));
      form.passFor({c.ends, false})(block.data(), block.size(), marks.data());
      std::vector<std::string_view> cut;
      for (const CutLine& line : cutLines(block, marks)) cut.push_back(line.text);
      EXPECT_EQ(cut, linesByRule(block, c.ends));
    }
  }
}

}  // namespace
}  // namespace tavrik
