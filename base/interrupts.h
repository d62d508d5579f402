// The break key and the termination signals take effect at the flow's next step.
#pragma once

#include "base/system.h"

namespace tavrik {

/// Throws BreakRequest after SIGINT, TerminationRequest after SIGTERM or SIGHUP.
void checkInterrupts(System& system);

}  // namespace tavrik
