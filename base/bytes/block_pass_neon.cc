// The block pass sixteen bytes at a time with NEON, which every AArch64 has.
#include "base/bytes/block_pass_steps.h"

#if defined(TAVRIK_USE_NEON)
#include <arm_neon.h>

#include <cstdint>

namespace tavrik::block_pass {

namespace {

inline uint8x16_t load(const char* p) { return vld1q_u8(reinterpret_cast<const std::uint8_t*>(p)); }
inline uint8x16_t equal(uint8x16_t bytes, char c) {
  return vceqq_u8(bytes, vdupq_n_u8(static_cast<std::uint8_t>(c)));
}

/// The four lanes of all-ones or zero bytes as one mask of 64 bits: NEON has
/// no movemask, so each byte keeps its own bit and pairwise sums gather them.
inline std::uint64_t maskOf(const uint8x16_t (&lanes)[4]) {
  constexpr std::uint8_t Weights[16] = {1, 2, 4, 8, 16, 32, 64, 128, 1, 2, 4, 8, 16, 32, 64, 128};
  const uint8x16_t weights = vld1q_u8(Weights);
  const uint8x16_t low = vpaddq_u8(vandq_u8(lanes[0], weights), vandq_u8(lanes[1], weights));
  const uint8x16_t high = vpaddq_u8(vandq_u8(lanes[2], weights), vandq_u8(lanes[3], weights));
  const uint8x16_t both = vpaddq_u8(low, high);
  return vgetq_lane_u64(vreinterpretq_u64_u8(vpaddq_u8(both, both)), 0);
}

inline bool anyOf(const uint8x16_t (&lanes)[4]) {
  return vmaxvq_u8(vorrq_u8(vorrq_u8(lanes[0], lanes[1]), vorrq_u8(lanes[2], lanes[3]))) != 0;
}

struct Neon {
  template <LineEnds Ends, bool Aliases>
  static StepBits bits(const char* step) {
    uint8x16_t carriageReturns[4];
    uint8x16_t lineFeeds[4];
    uint8x16_t stops[4];  // NULs and Ctrl-Zs
    uint8x16_t anchors[4];
    for (int lane = 0; lane < 4; ++lane) {
      const uint8x16_t bytes = load(step + 16 * lane);
      const uint8x16_t next = load(step + 16 * lane + 1);
      carriageReturns[lane] = equal(bytes, CarriageReturn);
      stops[lane] = vorrq_u8(equal(bytes, '\0'), equal(bytes, CtrlZ));
      if constexpr (Ends == LineEnds::CarriageReturn) {
        lineFeeds[lane] = vbicq_u8(equal(next, LineFeed), carriageReturns[lane]);  // the lone LFs ahead
      } else {
        lineFeeds[lane] = equal(bytes, LineFeed);
      }
      // With aliases, 'r' and 's' differ only in the lowest bit.
      const uint8x16_t beforeColon = Aliases ? equal(vorrq_u8(bytes, vdupq_n_u8(1)), 's') : equal(bytes, 'r');
      anchors[lane] =
          vorrq_u8(vandq_u8(beforeColon, equal(next, ':')), vandq_u8(equal(bytes, 'l'), equal(next, 'o')));
    }
    return bitsOfLanes<Ends>(
        maskOf(carriageReturns), lineFeeds, stops, anchors,
        [](const uint8x16_t(&lanes)[4]) { return maskOf(lanes); },
        [](const uint8x16_t(&lanes)[4]) { return anyOf(lanes); });
  }
};

}  // namespace

const BlockPassForm NeonForm{"neon", passesOf<Neon>()};

}  // namespace tavrik::block_pass

#endif
