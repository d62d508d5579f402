// What every form of the block pass shares: the masks a step's vector work
// gives, the scalar rules that turn them into marks, and the block's tail.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "base/bytes/block_pass.h"
#include "base/bytes/simd.h"

namespace tavrik::block_pass {

constexpr char CarriageReturn = '\r';
constexpr char LineFeed = '\n';
constexpr char CtrlZ = '\x1A';

/// The bytes of one step that the vector work picks out, bit i for byte i.
struct StepBits {
  std::uint64_t carriageReturns;
  std::uint64_t lineFeeds;           ///< in an LF file only
  std::uint64_t loneLineFeedsAhead;  ///< in a CR file only: bit i when byte i + 1 is an LF and byte i no CR
  std::uint64_t nulsAndCtrlZs;
  std::uint64_t anchors;
};

/// What one step hands the next: whether its last byte was a CR (in an LF
/// file), or whether the next step's first byte is an LF that stops (in a CR file).
struct StepCarry {
  std::uint64_t carriageReturn = 0;
  std::uint64_t loneLineFeed = 0;
};

/// The carry into the first step of a block: the byte before it is no CR.
inline StepCarry carryIntoBlock(const char* block, std::size_t size) {
  return {0, std::uint64_t{size > 0 && block[0] == LineFeed}};
}

/// The marks of a step from its bits; next is the byte after the step.
template <LineEnds Ends>
inline StepMarks marksOf(const StepBits& bits, char next, StepCarry& carry) {
  if constexpr (Ends == LineEnds::CarriageReturn) {
    // An LF that follows no CR ends its line, but at a step's first byte it
    // stops instead: taking it into the ends would cost every step its carry.
    const std::uint64_t stops = bits.nulsAndCtrlZs | carry.loneLineFeed;
    carry.loneLineFeed = bits.loneLineFeedsAhead >> 63;
    return {bits.carriageReturns | bits.loneLineFeedsAhead << 1, bits.anchors, stops};
  } else {
    const std::uint64_t afterCarriageReturn = bits.carriageReturns << 1 | carry.carriageReturn;
    carry.carriageReturn = bits.carriageReturns >> 63;
    const std::uint64_t beforeLineFeed = bits.lineFeeds >> 1 | std::uint64_t{next == LineFeed} << 63;
    return {(bits.lineFeeds & ~afterCarriageReturn) | (bits.carriageReturns & beforeLineFeed), bits.anchors,
            bits.nulsAndCtrlZs};
  }
}

/// The bits of a CR file's LFs that do not follow a CR, from the masks of a
/// step's CRs and LFs and the byte after the step.
inline std::uint64_t loneLineFeedsAhead(std::uint64_t carriageReturns, std::uint64_t lineFeeds, char next) {
  return (lineFeeds >> 1 | std::uint64_t{next == LineFeed} << 63) & ~carriageReturns;
}

/// The bits of a step from what a form of 16-byte lanes found in each of its
/// four: in a CR file, lineFeeds holds the lone LFs ahead. maskOf and anyOf
/// take the four lanes of one kind; only rare kinds are tested before their mask is made.
template <LineEnds Ends, class Lane, class MaskOf, class AnyOf>
inline StepBits bitsOfLanes(std::uint64_t carriageReturns, const Lane (&lineFeeds)[4], const Lane (&stops)[4],
                            const Lane (&anchors)[4], MaskOf maskOf, AnyOf anyOf) {
  StepBits found{carriageReturns, 0, 0, 0, 0};
  if constexpr (Ends == LineEnds::CarriageReturn) {
    // Lone LFs are rare as well: they join the test for the NULs and Ctrl-Zs.
    if (anyOf(stops) || anyOf(lineFeeds)) {
      found.nulsAndCtrlZs = maskOf(stops);
      found.loneLineFeedsAhead = maskOf(lineFeeds);
    }
  } else {
    found.lineFeeds = maskOf(lineFeeds);
    if (anyOf(stops)) found.nulsAndCtrlZs = maskOf(stops);
  }
  // Rare in most logs: one test for the step spares their masks.
  if (anyOf(anchors)) found.anchors = maskOf(anchors);
  return found;
}

/// The bytes of a block's tail, a step at most, padded with NULs so that
/// a step may read a whole step and the byte after it.
struct PaddedTail {
  alignas(BlockStep) char bytes[2 * BlockStep];

  PaddedTail(const char* tail, std::size_t size) : bytes{} {
    if (size > 0) std::memcpy(bytes, tail, size);  // an empty block may have no bytes at all
  }
};

/// The last marks of a block from the bits of its padded tail of size
/// bytes (0 to a whole step): the padding marks nothing, and the block end stops.
template <LineEnds Ends>
inline void finishTail(const StepBits& bits, std::size_t size, StepCarry& carry, StepMarks* marks) {
  StepMarks last = marksOf<Ends>(bits, '\0', carry);
  const std::uint64_t inBlock = size == BlockStep ? ~std::uint64_t{0} : (std::uint64_t{1} << size) - 1;
  last.ends &= inBlock;
  last.anchors &= inBlock;
  last.stops &= inBlock;
  // Whether an LF follows the block's last byte, when it is a CR, is not known yet.
  if (Ends == LineEnds::CarriageReturn && size > 0) {
    last.ends &= ~(bits.carriageReturns & std::uint64_t{1} << (size - 1));
  }
  if (size < BlockStep) {
    last.stops |= std::uint64_t{1} << size;
    marks[0] = last;
  } else {
    marks[0] = last;
    marks[1] = {0, 0, 1};
  }
}

/// The pass over a block of a form whose Form::bits<Ends, Aliases> gives a
/// step's bits. Always inlined: a form built for another target calls it from
/// a pass built for that target, in which the step is inlined too.
template <class Form, LineEnds Ends, bool Aliases>
[[gnu::always_inline]] inline void passStepsOf(const char* block, std::size_t size, StepMarks* marks) {
  StepCarry carry = carryIntoBlock(block, size);
  std::size_t at = 0;
  for (; size - at > BlockStep; at += BlockStep) {
    *marks++ = marksOf<Ends>(Form::template bits<Ends, Aliases>(block + at), block[at + BlockStep], carry);
  }
  const PaddedTail tail(block + at, size - at);
  finishTail<Ends>(Form::template bits<Ends, Aliases>(tail.bytes), size - at, carry, marks);
}

/// passStepsOf of a form built for every processor of its kind.
template <class Form, LineEnds Ends, bool Aliases>
void passSteps(const char* block, std::size_t size, StepMarks* marks) {
  passStepsOf<Form, Ends, Aliases>(block, size, marks);
}

/// The four passes of a form that passSteps drives, in the order of BlockPassForm::passes.
template <class Form>
constexpr std::array<BlockPass, 4> passesOf() {
  return {passSteps<Form, LineEnds::CarriageReturn, false>, passSteps<Form, LineEnds::CarriageReturn, true>,
          passSteps<Form, LineEnds::LineFeed, false>, passSteps<Form, LineEnds::LineFeed, true>};
}

extern const BlockPassForm PortableForm;
#if defined(TAVRIK_USE_X86_VECTORS)
extern const BlockPassForm Sse2Form;
extern const BlockPassForm Avx2Form;
extern const BlockPassForm Avx512Form;
#endif
#if defined(TAVRIK_USE_NEON)
extern const BlockPassForm NeonForm;
#endif

}  // namespace tavrik::block_pass
