// The POSIX host on real pipes and terminals.
#ifndef _WIN32

#include <fcntl.h>
#include <stdlib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "base/errors/interrupts.h"
#include "base/host/posix/system_posix.h"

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
    std::size_t count = 0;
    return system.write(ends[1], "x", 1, &count) == HostError::Interrupted;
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
    std::size_t count = 0;
    return system.read(ends[0], &byte, 1, &count) == HostError::Interrupted;
  }));
  close(ends[0]);
  close(ends[1]);
}

// The console's writes that must not wait: a full pipe takes nothing and says
// so, and takes bytes again once its reader has made room.
TEST(PosixSystem, AWriteThatMustNotWaitSaysWhenAFullPipeTakesNothing) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  fillPipe(ends[1]);
  PosixSystem system;
  std::size_t count = 0;
  EXPECT_EQ(system.writeStreamWithoutWaiting(ends[1], "x", 1, &count), HostError::WouldBlock);
  EXPECT_EQ(system.writeWithin(ends[1], "x", 1, 20, &count), HostError::WouldBlock);
  static char room[65536];
  ASSERT_GT(::read(ends[0], room, sizeof room), 0);
  EXPECT_EQ(system.writeStreamWithoutWaiting(ends[1], "ab", 2, &count), HostError::None);
  EXPECT_EQ(count, 2u);
  EXPECT_EQ(system.writeWithin(ends[1], "cde", 3, 20, &count), HostError::None);
  EXPECT_EQ(count, 3u);
  EXPECT_EQ((fcntl(ends[1], F_GETFL) & O_NONBLOCK), 0) << "the pipe waits again for others";
  close(ends[0]);
  close(ends[1]);
}

// The console's questions about its streams: a terminal opened twice is one
// terminal, and only a regular file never keeps a write waiting.
TEST(PosixSystem, TellsTheSameTerminalAndTheStreamsWhoseWritesMayWait) {
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  const int terminal = open(ptsname(master), O_RDWR | O_NOCTTY);
  const int again = open(ptsname(master), O_RDWR | O_NOCTTY);
  ASSERT_GE(terminal, 0);
  ASSERT_GE(again, 0);
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  char name[] = "/tmp/tavrik-streams-XXXXXX";
  const int file = mkstemp(name);
  ASSERT_GE(file, 0);
  unlink(name);
  PosixSystem system;
  EXPECT_TRUE(system.sameTerminal(terminal, again));
  EXPECT_FALSE(system.sameTerminal(terminal, master)) << "the other end is another device";
  EXPECT_FALSE(system.sameTerminal(ends[0], ends[0])) << "a pipe is no terminal";
  EXPECT_TRUE(system.writesMayWait(terminal));
  EXPECT_TRUE(system.writesMayWait(ends[1]));
  EXPECT_FALSE(system.writesMayWait(file));
  for (int fd : {master, terminal, again, ends[0], ends[1], file}) close(fd);
}

}  // namespace
}  // namespace tavrik

#endif
