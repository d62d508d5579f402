// tavrik: reads a dial-up host's log and reports its file transfers.
#include "app/program.h"
#include "base/host/command_line.h"
#include "base/host/host_system.h"

int main(int argc, char** argv) {
  tavrik::HostSystem::openStandardDescriptors();
  tavrik::HostSystem::installSignalHandlers();
  tavrik::HostSystem system;
  tavrik::RunOutcome outcome =
      tavrik::runProgram(system, system, tavrik::commandLineSpelling(argc, argv));
  if (outcome.signal != 0) tavrik::HostSystem::endBySignal(outcome.signal);
  return outcome.exitCode;
}
