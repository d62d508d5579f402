// The break key, the termination signals, job control and resizing, as the
// host's handlers note them in the process-wide flags below (a handler does
// nothing else) and as the flow acts on them. Terminal changes go to the
// keeper of the terminal, the console that registered itself; a waiting
// signal ends the run by throwing BreakRequest or TerminationRequest. Only
// these steps act on them, so only these may unwind:
// - the line decoder, between two lines and before each block it reads;
// - the report writer, as each line begins and while a write waits;
// - each file step on a channel (open, and its retries, read, write, close);
// - each console output and the wait for a key, unless interrupts are ignored.
// The scanner, the figures and the layout never look: a long line is scanned
// whole, and a signal that came meanwhile is acted on as the next line is read.
#pragma once

#include <atomic>

namespace tavrik {

static_assert(std::atomic<int>::is_always_lock_free, "a signal handler sets the flags");

/// Raised whenever a flag of the kind below gets something to act on, and
/// lowered when it is acted on: one load tells whether anything waits.
inline std::atomic<int> interruptRaised{0};

/// A flag that a signal handler, or a test, sets, and that the flow takes when
/// it acts on it. Every change that leaves something to act on raises
/// interruptRaised after it.
class InterruptFlag {
 public:
  int load(std::memory_order order = std::memory_order_seq_cst) const { return value_.load(order); }
  operator int() const { return load(); }
  InterruptFlag& operator=(int value) {
    value_.store(value);
    if (value != 0) raise();
    return *this;
  }
  /// Takes the value; what is taken is acted on by the taker.
  int exchange(int value, std::memory_order order = std::memory_order_seq_cst) {
    int old = value_.exchange(value, order);
    if (value != 0) raise();
    return old;
  }
  bool compare_exchange_strong(int& expected, int value, std::memory_order order) {
    bool changed = value_.compare_exchange_strong(expected, value, order);
    if (changed && value != 0) raise();
    return changed;
  }
  void fetch_or(int bits, std::memory_order order) {
    value_.fetch_or(bits, order);
    raise();
  }
  void fetch_and(int bits, std::memory_order order) { value_.fetch_and(bits, order); }

 private:
  static void raise() { interruptRaised.store(1); }

  std::atomic<int> value_{0};
};

/// The first of SIGINT, SIGTERM and SIGHUP that arrived and was not yet acted
/// on, or 0. The host's signal handler sets it; tests may set it directly.
inline InterruptFlag pendingSignal;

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
inline InterruptFlag pendingTerminalChanges;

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

/// True when a signal or a terminal change may wait to be acted on.
inline bool interruptPending() { return interruptRaised.load(std::memory_order_relaxed) != 0; }

/// Does nothing unless a signal or a terminal change may be waiting; one
/// load and a branch where it is used.
inline void checkInterrupts() {
  if (interruptPending()) [[unlikely]] actOnPendingSignal();
}

}  // namespace tavrik
