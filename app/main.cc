// tavrik: reads a dial-up host's log and reports its file transfers.
#include "app/program.h"
#include "base/command_line.h"
#include "base/system.h"

int main(int argc, char** argv) {
  tavrik::PosixSystem::openStandardDescriptors();
  tavrik::PosixSystem::installSignalHandlers();
  tavrik::PosixSystem system;
  tavrik::RunOutcome outcome = tavrik::runProgram(system, tavrik::commandLineText(argc, argv));
  if (outcome.signal != 0) tavrik::PosixSystem::endBySignal(outcome.signal);
  return outcome.exitCode;
}
