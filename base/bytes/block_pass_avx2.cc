// The block pass 32 bytes at a time with AVX2, built for that target alone:
// it runs only where the processor says it has AVX2.
#include "base/bytes/block_pass_steps.h"

#if defined(TAVRIK_USE_X86_VECTORS)
#include <immintrin.h>

#include <cstdint>

namespace tavrik::block_pass {

namespace {

[[gnu::target("avx2")]] inline __m256i load(const char* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}
[[gnu::target("avx2")]] inline __m256i equal(__m256i bytes, char c) {
  return _mm256_cmpeq_epi8(bytes, _mm256_set1_epi8(c));
}
[[gnu::target("avx2")]] inline std::uint64_t maskOf(__m256i bytes) {
  return static_cast<std::uint32_t>(_mm256_movemask_epi8(bytes));
}
[[gnu::target("avx2")]] inline std::uint64_t maskOf(__m256i low, __m256i high) {
  return maskOf(low) | maskOf(high) << 32;
}

/// The bytes of a lane that begin an anchor pair, next holding the bytes one further on.
template <bool Aliases>
[[gnu::target("avx2")]] inline __m256i anchorsOf(__m256i bytes, __m256i next) {
  // With aliases, 'r' and 's' differ only in the lowest bit.
  const __m256i beforeColon =
      Aliases ? equal(_mm256_or_si256(bytes, _mm256_set1_epi8(1)), 's') : equal(bytes, 'r');
  return _mm256_or_si256(_mm256_and_si256(beforeColon, equal(next, ':')),
                         _mm256_and_si256(equal(bytes, 'l'), equal(next, 'o')));
}

/// The NULs and Ctrl-Zs of a lane, in one look-up by the low half of each
/// byte and one compare: the table holds NUL for 0 and Ctrl-Z for 0xA, and
/// 0xFF, which no byte it is compared with can be, for the others; a byte
/// with its high bit set looks up 0, which it is not either.
[[gnu::target("avx2")]] inline __m256i nulsAndCtrlZsOf(__m256i bytes) {
  const __m256i table = _mm256_setr_epi8(0, -1, -1, -1, -1, -1, -1, -1, -1, -1, CtrlZ, -1, -1, -1, -1, -1,  //
                                         0, -1, -1, -1, -1, -1, -1, -1, -1, -1, CtrlZ, -1, -1, -1, -1, -1);
  return _mm256_cmpeq_epi8(_mm256_shuffle_epi8(table, bytes), bytes);
}

[[gnu::target("avx2")]] inline bool any(__m256i low, __m256i high) {
  const __m256i both = _mm256_or_si256(low, high);
  return !_mm256_testz_si256(both, both);
}

/// The step's bits, as passStepsOf takes them.
struct Avx2 {
  template <LineEnds Ends, bool Aliases>
  [[gnu::target("avx2")]] static StepBits bits(const char* step) {
    const __m256i low = load(step);
    const __m256i high = load(step + 32);
    const __m256i lowNext = load(step + 1);
    const __m256i highNext = load(step + 33);
    const __m256i lowCarriageReturns = equal(low, CarriageReturn);
    const __m256i highCarriageReturns = equal(high, CarriageReturn);
    StepBits found{maskOf(lowCarriageReturns, highCarriageReturns), 0, 0, 0, 0};
    const __m256i lowStops = nulsAndCtrlZsOf(low);
    const __m256i highStops = nulsAndCtrlZsOf(high);
    if constexpr (Ends == LineEnds::CarriageReturn) {
      // Lone LFs are rare as well: they join the test for the others.
      const __m256i lowLone = _mm256_andnot_si256(lowCarriageReturns, equal(lowNext, LineFeed));
      const __m256i highLone = _mm256_andnot_si256(highCarriageReturns, equal(highNext, LineFeed));
      if (any(_mm256_or_si256(lowStops, lowLone), _mm256_or_si256(highStops, highLone))) {
        found.nulsAndCtrlZs = maskOf(lowStops, highStops);
        found.loneLineFeedsAhead = maskOf(lowLone, highLone);
      }
    } else {
      found.lineFeeds = maskOf(equal(low, LineFeed), equal(high, LineFeed));
      if (any(lowStops, highStops)) found.nulsAndCtrlZs = maskOf(lowStops, highStops);
    }
    const __m256i lowAnchors = anchorsOf<Aliases>(low, lowNext);
    const __m256i highAnchors = anchorsOf<Aliases>(high, highNext);
    // Rare in most logs: one test for the step spares their masks.
    if (any(lowAnchors, highAnchors)) found.anchors = maskOf(lowAnchors, highAnchors);
    return found;
  }
};

/// passSteps for this target, so that its step is inlined.
template <LineEnds Ends, bool Aliases>
[[gnu::target("avx2")]] void passStepsAvx2(const char* block, std::size_t size, StepMarks* marks) {
  passStepsOf<Avx2, Ends, Aliases>(block, size, marks);
}

}  // namespace

const BlockPassForm Avx2Form{
    "avx2",
    {passStepsAvx2<LineEnds::CarriageReturn, false>, passStepsAvx2<LineEnds::CarriageReturn, true>,
     passStepsAvx2<LineEnds::LineFeed, false>, passStepsAvx2<LineEnds::LineFeed, true>}};

}  // namespace tavrik::block_pass

#endif
