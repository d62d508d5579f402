// The vector instructions that the fast paths may use. The build option
// TAVRIK_PORTABLE holds every fast path to its portable form, so that a test
// run on any processor covers the code that processors without them run.
#pragma once

#if defined(__SSE2__) && !defined(TAVRIK_PORTABLE)
#define TAVRIK_USE_SSE2 1
#endif
