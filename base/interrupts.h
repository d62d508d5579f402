// The break key and the termination signals take effect at the flow's next
// step. A signal only sets one process-wide flag; the steps look at it inline.
// Job control and resizing are acted on at the same steps, by the keeper of
// the terminal.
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

/// What happened to the terminal and the job, as bits, until it is acted on.
enum TerminalChange : int {
  StopRequested = 1,  // SIGTSTP: the stop key
  Continued = 2,      // SIGCONT
  Resized = 4,        // SIGWINCH
};
inline std::atomic<int> pendingTerminalChanges{0};

/// Adds a change; safe in a signal handler.
inline void noteTerminalChange(TerminalChange change) {
  pendingTerminalChanges.fetch_or(change, std::memory_order_relaxed);
}

/// Gives the terminal back before the job stops and takes it again after;
/// the console that draws on the terminal is its keeper.
class TerminalKeeper {
 public:
  /// changes holds TerminalChange bits; a stop request must stop the job.
  virtual void actOnTerminalChanges(int changes) = 0;

 protected:
  ~TerminalKeeper() = default;
};

/// Makes keeper the one that acts on terminal changes (nullptr: nobody, and
/// they are dropped).
void keepTerminalWith(TerminalKeeper* keeper);

/// Has the keeper act on the terminal changes that wait, if any; true when
/// there were some.
bool actOnTerminalChanges();

/// Acts on the terminal changes, then takes the waiting signal, if any, and
/// throws BreakRequest for SIGINT, TerminationRequest for the others.
void actOnPendingSignal();

/// True when a signal or a terminal change waits to be acted on.
inline bool interruptPending() {
  return (pendingSignal.load(std::memory_order_relaxed) |
          pendingTerminalChanges.load(std::memory_order_relaxed)) != 0;
}

/// Does nothing unless a signal or a terminal change is waiting; two loads
/// and a branch where it is used.
inline void checkInterrupts() {
  if (interruptPending()) [[unlikely]] actOnPendingSignal();
}

}  // namespace tavrik
