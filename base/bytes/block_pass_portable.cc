// The block pass eight bytes at a time in plain integers (SWAR), for any processor.
#include <cstdint>

#include "base/bytes/block_pass_steps.h"
#include "base/bytes/byte_words.h"

namespace tavrik::block_pass {

namespace {

/// One bit for each byte of word whose high bit marks holds, byte 0 lowest.
inline std::uint64_t gatherMarks(std::uint64_t marks) {
  // Each high bit moves to its own place in the top byte; no two products overlap.
  return ((marks >> 7) * 0x0102040810204080ULL) >> 56;
}

struct Portable {
  template <LineEnds Ends, bool Aliases>
  static StepBits bits(const char* step) {
    StepBits found{};
    std::uint64_t lineFeeds = 0;
    for (std::size_t at = 0; at < BlockStep; at += 8) {
      const std::uint64_t word = loadWord(step + at);
      const std::uint64_t next = loadWord(step + at + 1);
      // Most words hold no control byte, and none of the three then.
      if (controlBytes(word) != 0) {
        found.carriageReturns |= gatherMarks(equalBytes(word, CarriageReturn)) << at;
        lineFeeds |= gatherMarks(equalBytes(word, LineFeed)) << at;
        found.nulsAndCtrlZs |= gatherMarks(equalBytes(word, '\0') | equalBytes(word, CtrlZ)) << at;
      }
      const std::uint64_t colonNext = equalBytes(next, ':');
      std::uint64_t anchors =
          (equalBytes(word, 'r') & colonNext) | (equalBytes(word, 'l') & equalBytes(next, 'o'));
      if constexpr (Aliases) anchors |= equalBytes(word, 's') & colonNext;
      found.anchors |= gatherMarks(anchors) << at;
    }
    if constexpr (Ends == LineEnds::CarriageReturn) {
      found.loneLineFeedsAhead = loneLineFeedsAhead(found.carriageReturns, lineFeeds, step[BlockStep]);
    } else {
      found.lineFeeds = lineFeeds;
    }
    return found;
  }
};

}  // namespace

const BlockPassForm PortableForm{"portable", passesOf<Portable>()};

}  // namespace tavrik::block_pass
