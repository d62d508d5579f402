// The break key and the termination signals take effect at the flow's next
// step. A signal only sets one process-wide flag; the steps look at it inline.
#pragma once

#include <atomic>

namespace tavrik {

/// The first of SIGINT, SIGTERM and SIGHUP that arrived and was not yet acted
/// on, or 0. The host's signal handler sets it; tests may set it directly.
inline std::atomic<int> pendingSignal{0};
static_assert(std::atomic<int>::is_always_lock_free, "a signal handler sets the flag");

/// Sets the flag unless an earlier signal is still waiting; safe in a signal handler.
inline void noteSignal(int signal) {
  int none = 0;
  pendingSignal.compare_exchange_strong(none, signal, std::memory_order_relaxed);
}

/// Takes the waiting signal and throws BreakRequest for SIGINT,
/// TerminationRequest for the others.
[[noreturn]] void actOnPendingSignal();

/// Does nothing unless a signal is waiting; a load and a branch where it is used.
inline void checkInterrupts() {
  if (pendingSignal.load(std::memory_order_relaxed) != 0) [[unlikely]] actOnPendingSignal();
}

}  // namespace tavrik
