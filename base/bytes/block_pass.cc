/*
 * Lists the block-pass forms that this processor can run and hands out the pass of the last one.
 */
#include "base/bytes/block_pass.h"

#include <vector>

#include "base/bytes/block_pass_steps.h"

namespace tavrik {

std::span<const BlockPassForm> blockPassForms() {
  // Built once, on the first call, and never changed, so the returned span stays valid.
  static const std::vector<BlockPassForm> forms = [] {
    // Present on every processor, so back() in blockPassFor has an element.
    std::vector<BlockPassForm> found{block_pass::PortableForm};
#if defined(TAVRIK_USE_X86_VECTORS)
    found.push_back(block_pass::Sse2Form);
    if (__builtin_cpu_supports("avx2")) found.push_back(block_pass::Avx2Form);
    if (__builtin_cpu_supports("avx512bw")) found.push_back(block_pass::Avx512Form);
#endif
#if defined(TAVRIK_USE_NEON)
    found.push_back(block_pass::NeonForm);
#endif
    return found;
  }();
  return forms;
}

BlockPass blockPassFor(BlockPassOptions options) { return blockPassForms().back().passFor(options); }

}  // namespace tavrik
