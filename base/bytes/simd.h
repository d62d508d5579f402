// The vector instructions that the fast paths may use. The build option
// TAVRIK_PORTABLE holds every fast path to its portable form, so that a test
// run on any processor covers the code that processors without them run.
#pragma once

#if defined(__SSE2__) && !defined(TAVRIK_PORTABLE)
#define TAVRIK_USE_SSE2 1
#endif
// The block pass: SSE2 on every x86-64, AVX2 or AVX-512BW where the processor has it (chosen at run time).
#if defined(__x86_64__) && !defined(TAVRIK_PORTABLE)
#define TAVRIK_USE_X86_VECTORS 1
#endif
// NEON's lanes are read in little-endian order.
#if defined(__aarch64__) && !defined(__ARM_BIG_ENDIAN) && !defined(TAVRIK_PORTABLE)
#define TAVRIK_USE_NEON 1
#endif
