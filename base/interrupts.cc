/*
 * Turns a waiting signal into an exception.
 */
#include "base/interrupts.h"

#include <csignal>

#include "base/errors.h"

namespace tavrik {

void actOnPendingSignal() {
  // Cleared before the throw, so that noteSignal can record a later signal.
  int signal = pendingSignal.exchange(0, std::memory_order_relaxed);
  if (signal == SIGINT) throw BreakRequest{};
  throw TerminationRequest{signal};
}

}  // namespace tavrik
