#include "base/errors/interrupts.h"

#include <csignal>

#include "base/errors/errors.h"

namespace tavrik {
namespace {

TerminalKeeper* terminalKeeper = nullptr;

}  // namespace

void keepTerminalWith(TerminalKeeper* keeper) { terminalKeeper = keeper; }

bool actOnTerminalChanges() {
  int changes = pendingTerminalChanges.exchange(0, std::memory_order_relaxed);
  if (changes != 0 && terminalKeeper != nullptr) terminalKeeper->actOnTerminalChanges(changes);
  return changes != 0;
}

void actOnPendingSignal() {
  // Lowered before the flags are taken: a change that comes after is seen next time.
  interruptRaised.store(0);
  actOnTerminalChanges();
  int signal = pendingSignal.exchange(0, std::memory_order_relaxed);
  if (signal == 0) return;
  if (signal == SIGINT) throw BreakRequest{};
  throw TerminationRequest{signal};
}

}  // namespace tavrik
