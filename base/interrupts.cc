#include "base/interrupts.h"

#include <csignal>

#include "base/errors.h"

namespace tavrik {

void checkInterrupts(System& system) {
  int signal = system.takePendingSignal();
  if (signal == 0) return;
  if (signal == SIGINT) throw BreakRequest{};
  throw TerminationRequest{signal};
}

}  // namespace tavrik
