// The block pass sixteen bytes at a time with SSE2, which every x86-64 has.
#include "base/bytes/block_pass_steps.h"

#if defined(TAVRIK_USE_X86_VECTORS)
#include <emmintrin.h>

#include <cstdint>

namespace tavrik::block_pass {

namespace {

inline __m128i load(const char* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline __m128i equal(__m128i bytes, char c) { return _mm_cmpeq_epi8(bytes, _mm_set1_epi8(c)); }
inline std::uint64_t maskOf(__m128i bytes, int at) {
  return std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(bytes))} << at;
}

/// The four masks of sixteen lanes each, as one of 64 bits.
inline std::uint64_t maskOf(const __m128i (&lanes)[4]) {
  return maskOf(lanes[0], 0) | maskOf(lanes[1], 16) | maskOf(lanes[2], 32) | maskOf(lanes[3], 48);
}

inline bool anyOf(const __m128i (&lanes)[4]) {
  const __m128i any = _mm_or_si128(_mm_or_si128(lanes[0], lanes[1]), _mm_or_si128(lanes[2], lanes[3]));
  return _mm_movemask_epi8(any) != 0;
}

struct Sse2 {
  template <LineEnds Ends, bool Aliases>
  static StepBits bits(const char* step) {
    std::uint64_t carriageReturns = 0;
    __m128i lineFeeds[4];
    __m128i stops[4];  // NULs and Ctrl-Zs
    __m128i anchors[4];
    for (int lane = 0; lane < 4; ++lane) {
      const __m128i bytes = load(step + 16 * lane);
      const __m128i next = load(step + 16 * lane + 1);
      const __m128i laneCarriageReturns = equal(bytes, CarriageReturn);
      carriageReturns |= maskOf(laneCarriageReturns, 16 * lane);
      stops[lane] = _mm_or_si128(equal(bytes, '\0'), equal(bytes, CtrlZ));
      if constexpr (Ends == LineEnds::CarriageReturn) {
        lineFeeds[lane] = _mm_andnot_si128(laneCarriageReturns, equal(next, LineFeed));  // the lone LFs ahead
      } else {
        lineFeeds[lane] = equal(bytes, LineFeed);
      }
      // With aliases, 'r' and 's' differ only in the lowest bit.
      const __m128i beforeColon =
          Aliases ? equal(_mm_or_si128(bytes, _mm_set1_epi8(1)), 's') : equal(bytes, 'r');
      anchors[lane] = _mm_or_si128(_mm_and_si128(beforeColon, equal(next, ':')),
                                   _mm_and_si128(equal(bytes, 'l'), equal(next, 'o')));
    }
    return bitsOfLanes<Ends>(
        carriageReturns, lineFeeds, stops, anchors, [](const __m128i(&lanes)[4]) { return maskOf(lanes); },
        [](const __m128i(&lanes)[4]) { return anyOf(lanes); });
  }
};

}  // namespace

const BlockPassForm Sse2Form{"sse2", passesOf<Sse2>()};

}  // namespace tavrik::block_pass

#endif
