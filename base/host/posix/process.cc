// The POSIX host's process: signals, the standard descriptors, the clock
// and the stop of the job.
#include <fcntl.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <csignal>

#include "base/errors/interrupts.h"
#include "base/host/posix/calls.h"
#include "base/host/posix/system_posix.h"

namespace tavrik {
namespace {

extern "C" void handleSignal(int signal) { noteSignal(signal); }

extern "C" void handleTerminalSignal(int signal) {
  if (signal == SIGTSTP) noteTerminalChange(StopRequested);
  if (signal == SIGCONT) noteTerminalChange(Continued);
  if (signal == SIGWINCH) noteTerminalChange(Resized);
}

/// SIGALRM does nothing but interrupt the call that waits.
extern "C" void wakeUp(int) {}

void catchUnlessIgnored(int signal, const struct sigaction& action) {
  struct sigaction before {};
  sigaction(signal, nullptr, &before);
  if (before.sa_handler != SIG_IGN) sigaction(signal, &action, nullptr);
}

}  // namespace

void PosixSystem::installSignalHandlers() {
  struct sigaction action {};
  action.sa_handler = handleSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a blocked read or wait returns to the flow
  // A signal ignored at the start (nohup, a background job of a script) stays ignored.
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) catchUnlessIgnored(signal, action);
  action.sa_handler = handleTerminalSignal;
  catchUnlessIgnored(SIGTSTP, action);
  for (int signal : {SIGCONT, SIGWINCH}) sigaction(signal, &action, nullptr);
  action.sa_handler = wakeUp;
  posix::wakeUpsInstalled = sigaction(SIGALRM, &action, nullptr) == 0;
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, nullptr);
  sigaction(SIGXFSZ, &ignore, nullptr);
}

void PosixSystem::openStandardDescriptors() {
  // The lower descriptors are open by then, so open takes fd itself.
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) == -1 && errno == EBADF) ::open("/dev/null", O_RDWR | O_NOCTTY);
  }
}

void PosixSystem::endBySignal(int signal) {
  struct sigaction standard {};
  standard.sa_handler = SIG_DFL;
  sigemptyset(&standard.sa_mask);
  sigaction(signal, &standard, nullptr);
  ::raise(signal);
  ::_exit(128 + signal);
}

std::int64_t PosixSystem::monotonicMilliseconds() {
  struct timespec now {};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

void PosixSystem::sleepMilliseconds(int milliseconds) {
  struct timespec span {milliseconds / 1000, (milliseconds % 1000) * 1000000L};
  ::nanosleep(&span, nullptr);
}

void PosixSystem::suspend() {
  // The stop itself is the default action of SIGTSTP, which the kernel skips
  // in an orphaned process group, where nobody could continue the job.
  struct sigaction standard {};
  standard.sa_handler = SIG_DFL;
  sigemptyset(&standard.sa_mask);
  struct sigaction noted {};
  sigaction(SIGTSTP, &standard, &noted);
  ::raise(SIGTSTP);
  sigaction(SIGTSTP, &noted, nullptr);
}

}  // namespace tavrik
