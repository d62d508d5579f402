// The host layer's waits on a real pipe.
#ifndef _WIN32

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "base/interrupts.h"
#include "base/system.h"

namespace tavrik {
namespace {

/// Fills the pipe's room, so that the next write to it waits for a reader.
void fillPipe(int fd) {
  const int flags = fcntl(fd, F_GETFL);
  fcntl(fd, F_SETFL, flags | O_NONBLOCK);
  static const char block[4096] = {};
  while (::write(fd, block, sizeof block) > 0) {
  }
  fcntl(fd, F_SETFL, flags);
}

/// Runs step in a child process; true when it exits 0 within two seconds.
template <class Step>
bool endsWellInTime(Step step) {
  const pid_t child = fork();
  if (child == 0) _exit(step() ? 0 : 1);
  int status = 0;
  for (int i = 0; i < 200; ++i) {
    if (waitpid(child, &status, WNOHANG) == child) return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  kill(child, SIGKILL);
  waitpid(child, &status, 0);
  return false;
}

// The signal came after the flow's last look and before the write: the
// write to a pipe nobody reads must not wait for ever.
TEST(PosixSystem, AWriteThatWouldWaitGivesWayToASignalThatCameBeforeIt) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  fillPipe(ends[1]);
  EXPECT_TRUE(endsWellInTime([&] {
    noteSignal(SIGTERM);
    PosixSystem system;
    return system.write(ends[1], "x", 1) == -EINTR;
  }));
  close(ends[0]);
  close(ends[1]);
}

// The same for a read from a pipe nobody writes to.
TEST(PosixSystem, AReadThatWouldWaitGivesWayToASignalThatCameBeforeIt) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  EXPECT_TRUE(endsWellInTime([&] {
    noteSignal(SIGTERM);
    PosixSystem system;
    char byte;
    return system.read(ends[0], &byte, 1) == -EINTR;
  }));
  close(ends[0]);
  close(ends[1]);
}

}  // namespace
}  // namespace tavrik

#endif
