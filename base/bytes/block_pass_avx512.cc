// The block pass a whole step at a time with AVX-512BW, built for that target
// alone: it runs only where the processor says it has AVX-512BW. Its compares
// give their masks straight away, so that no rare kind is tested first.
#include "base/bytes/block_pass_steps.h"

#if defined(TAVRIK_USE_X86_VECTORS)
#include <immintrin.h>

#include <cstdint>

namespace tavrik::block_pass {

namespace {

static_assert(BlockStep == 64, "a step is one vector of 64 bytes");

[[gnu::target("avx512bw")]] inline __m512i load(const char* p) { return _mm512_loadu_si512(p); }
[[gnu::target("avx512bw")]] inline std::uint64_t equal(__m512i bytes, char c) {
  return _mm512_cmpeq_epi8_mask(bytes, _mm512_set1_epi8(c));
}

/// The step's bits, as passStepsOf takes them.
struct Avx512 {
  template <LineEnds Ends, bool Aliases>
  [[gnu::target("avx512bw")]] static StepBits bits(const char* step) {
    const __m512i bytes = load(step);
    const __m512i next = load(step + 1);
    StepBits found{equal(bytes, CarriageReturn), 0, 0, 0, 0};
    found.nulsAndCtrlZs = equal(bytes, '\0') | equal(bytes, CtrlZ);
    if constexpr (Ends == LineEnds::CarriageReturn) {
      found.loneLineFeedsAhead = equal(next, LineFeed) & ~found.carriageReturns;
    } else {
      found.lineFeeds = equal(bytes, LineFeed);
    }
    // With aliases, 'r' and 's' differ only in the lowest bit.
    const std::uint64_t beforeColon =
        Aliases ? equal(_mm512_or_si512(bytes, _mm512_set1_epi8(1)), 's') : equal(bytes, 'r');
    found.anchors = (beforeColon & equal(next, ':')) | (equal(bytes, 'l') & equal(next, 'o'));
    return found;
  }
};

/// passSteps for this target, so that its step is inlined.
template <LineEnds Ends, bool Aliases>
[[gnu::target("avx512bw")]] void passStepsAvx512(const char* block, std::size_t size, StepMarks* marks) {
  passStepsOf<Avx512, Ends, Aliases>(block, size, marks);
}

}  // namespace

const BlockPassForm Avx512Form{
    "avx512bw",
    {passStepsAvx512<LineEnds::CarriageReturn, false>, passStepsAvx512<LineEnds::CarriageReturn, true>,
     passStepsAvx512<LineEnds::LineFeed, false>, passStepsAvx512<LineEnds::LineFeed, true>}};

}  // namespace tavrik::block_pass

#endif
