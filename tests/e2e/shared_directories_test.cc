// A directory that anyone may write but where only an entry's owner may remove
// it (as /tmp is), shared with another user who plants names there: twins
// that differ only in case, files and FIFOs of their own, hard links, and a
// directory swapped for a link while the run walks through it. Acting as the
// other user takes root, so these run where the tests run as root.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "tests/e2e/fault_helpers.h"
#include "tests/e2e/harness.h"

namespace tavrik::testing {
namespace {

// Root plays the user who runs the program, and a second account plants names in a sticky
// directory that both can write. Each test sets up such names, points the configuration, log or
// report path at them and runs the program. It then checks that the path was passed over, refused
// or used as ownership demands, and that root's own files are unchanged. The last test keeps a
// second process swapping a directory during the runs, so it must always reach the code that kills
// and reaps that process.
const std::string AccessRefused = "Path/File access error";

// Holds the sandbox and the second account's ids for one test. GoogleTest builds a new object for
// each test, so planted names do not carry over between tests.
class SharedDirectory : public ::testing::Test {
 protected:
  // A skip or a failed assertion here keeps the test body from running, so the bodies can rely on
  // being root and on valid ids in other_.
  void SetUp() override {
    if (getuid() != 0) GTEST_SKIP() << "only root can act as a second user";
    const struct passwd* nobody = getpwnam("nobody");
    if (nobody == nullptr) GTEST_SKIP() << "no user nobody to act as the second user";
    // The ids are copied at once because getpwnam returns storage that a later call may overwrite.
    other_ = Credentials{nobody->pw_uid, nobody->pw_gid};
    // The other account needs search permission here to reach "shared", but gets no right to
    // change names in the sandbox itself.
    ASSERT_EQ(chmod(sandbox_.directory().c_str(), 0755), 0);
    std::filesystem::create_directory(sandbox_.path("shared"));
    // The mode is set by chmod after the directory is made, because the umask would cut it at
    // creation. The leading 1 is the sticky bit, on which the refusals in this file depend.
    ASSERT_EQ(chmod(sandbox_.path("shared").c_str(), 01777), 0);
    sandbox_.write("victim.txt", "precious\r\n");
  }

  /// Makes a file that belongs to the other user.
  void plant(const std::string& name, const std::string& bytes) {
    sandbox_.write(name, bytes);
    // The assertions leave just this helper and not the calling test, which is also why it has to
    // return void.
    ASSERT_EQ(chown(sandbox_.path(name).c_str(), other_.user, other_.group), 0);
    ASSERT_EQ(chmod(sandbox_.path(name).c_str(), 0666), 0);
  }
  // Nobody holds the other end of the FIFO, so a plain blocking open of it would hang the run
  // instead of failing.
  void plantFifo(const std::string& name) {
    ASSERT_EQ(mkfifo(sandbox_.path(name).c_str(), 0666), 0);
    ASSERT_EQ(chown(sandbox_.path(name).c_str(), other_.user, other_.group), 0);
  }
  RunResult run(const std::vector<std::string>& arguments = {"run.cfg"}) {
    RunningTavrik tavrik(sandbox_, arguments);
    return tavrik.finish(20);
  }
  // Comparing the whole output also shows that no transfer was echoed before the refusal.
  void expectRefused(const RunResult& result) {
    EXPECT_EQ(result.exitCode, 255);
    EXPECT_EQ(maskAddress(result.output), startBanner() + errorReport(AccessRefused));
  }

  Sandbox sandbox_;
  Credentials other_{};
};

TEST_F(SharedDirectory, TheConfigurationFileOfTheExactNameIsReadBeforeACaseTwin) {
  sandbox_.write("host.log", transfers(1, 3));
  Reference reference = referenceRun(sandbox_, transfers(1, 3));
  sandbox_.write("shared/x.cfg", configuration("host.log", "mine.txt", "mine.ans"));
  // The planted twin is a working configuration that would send the plain report into victim.txt,
  // so choosing the wrong file leaves a visible trace.
  plant("shared/X.CFG", configuration("host.log", "victim.txt", "mine.ans"));
  RunResult result = run({"shared/x.cfg"});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(sandbox_.read("MINE.TXT"), reference.plain);
  EXPECT_EQ(sandbox_.read("victim.txt"), "precious\r\n");
}

// In the first case the exact name exists. In the second neither the exact name nor the capitals
// belong to the user, whose own spelling must be picked out among two planted ones. In the third
// the capitals are asked for and only twins exist.
TEST_F(SharedDirectory, ALogTwinOfAnotherUserIsNeverRead) {
  Reference reference = referenceRun(sandbox_, transfers(1, 3));
  const struct {
    const char* named;             // in the configuration
    const char* users;             // the user's own log
    std::vector<const char*> planted;  // the other user's twins, with forged rows
  } cases[] = {
      {"shared/host.log", "shared/host.log", {"shared/HOST.LOG"}},
      {"shared/host.log", "shared/Host.log", {"shared/HOST.LOG", "shared/HOST.log"}},
      {"shared/HOST.LOG", "shared/host.log", {"shared/HoSt.LoG"}},
  };
  for (const auto& c : cases) {
    std::filesystem::remove_all(sandbox_.path("shared"));
    std::filesystem::create_directory(sandbox_.path("shared"));
    // Rebuilding the directory for each case also loses its mode, so the sticky bit must be set
    // again before anything is planted.
    ASSERT_EQ(chmod(sandbox_.path("shared").c_str(), 01777), 0);
    sandbox_.write(c.users, transfers(1, 3));
    // The forged log has different transfers from the user's, so reading it would give a report
    // unlike the reference.
    for (const char* twin : c.planted) plant(twin, transfers(7, 5));
    sandbox_.write("run.cfg", configuration(c.named, "rep.txt", "rep.ans"));
    RunResult result = run();
    EXPECT_EQ(result.exitCode, 0) << c.named << " " << c.users;
    EXPECT_EQ(sandbox_.read("REP.TXT"), reference.plain) << c.named << " " << c.users;
  }
}

// A planted file blocks the run when it has the name as configured or the capitals that a new
// report would take. Other spellings are passed over, and the report is created as REP.TXT beside
// them.
TEST_F(SharedDirectory, AReportNameThatAnotherUserTookIsNeverWritten) {
  sandbox_.write("host.log", transfers(1, 3));
  Reference reference = referenceRun(sandbox_, transfers(1, 3));
  const struct {
    std::vector<const char*> planted;
    /// When the planted names are all twins, none is taken and a file of the
    /// user's own is made under the capitals.
    bool madeAnew;
  } cases[] = {
      {{"shared/rep.txt"}, false},
      {{"shared/REP.TXT"}, false},
      {{"shared/Rep.txt", "shared/rep.TXT"}, true},
  };
  for (const auto& c : cases) {
    std::filesystem::remove_all(sandbox_.path("shared"));
    std::filesystem::create_directory(sandbox_.path("shared"));
    ASSERT_EQ(chmod(sandbox_.path("shared").c_str(), 01777), 0);
    // A report left by an earlier case would spoil the check that a refused run writes nothing.
    // Removing a name that does not exist is no error.
    std::filesystem::remove(sandbox_.path("REP.ANS"));
    for (const char* name : c.planted) plant(name, "theirs");
    sandbox_.write("run.cfg", configuration("host.log", "shared/rep.txt", "rep.ans"));
    RunResult result = run();
    if (c.madeAnew) {
      EXPECT_EQ(result.exitCode, 0);
      EXPECT_EQ(sandbox_.read("shared/REP.TXT"), reference.plain);
    } else {
      expectRefused(result);
      // This report lies outside the shared directory and could have been written, so its absence
      // shows that the run stopped before starting either one.
      EXPECT_FALSE(sandbox_.exists("REP.ANS")) << "nothing is written";
    }
    for (const char* name : c.planted) EXPECT_EQ(sandbox_.read(name), "theirs") << name;
  }
}

// The same planted name is tried in each role a path can have, first as a regular file and then as
// a FIFO.
TEST_F(SharedDirectory, AFileOrFifoOfAnotherUserIsRefusedWithoutWaiting) {
  sandbox_.write("host.log", transfers(1, 3));
  sandbox_.write("own.cfg", configuration("host.log", "rep.txt", "rep.ans"));
  const struct {
    const char* what;
    std::vector<std::string> arguments;
    std::string configuration;
  } uses[] = {
      {"configuration file", {"shared/x.cfg"}, ""},
      {"log", {"run.cfg"}, configuration("shared/x.cfg", "rep.txt", "rep.ans")},
      {"plain report", {"run.cfg"}, configuration("host.log", "shared/x.cfg", "rep.ans")},
      {"ANSI report", {"run.cfg"}, configuration("host.log", "rep.txt", "shared/x.cfg")},
  };
  for (const auto& use : uses) {
    for (bool fifo : {false, true}) {
      if (fifo && use.configuration.empty()) continue;  // a FIFO is no configuration file to find
      // The shared directory is not rebuilt between rounds, so the previous file or FIFO must go
      // before mkfifo can create the name.
      std::filesystem::remove(sandbox_.path("shared/x.cfg"));
      if (fifo) {
        plantFifo("shared/x.cfg");
      } else {
        // The planted file is itself a valid configuration, so in the first row the run would
        // succeed if ownership were ignored.
        plant("shared/x.cfg", sandbox_.read("own.cfg"));
      }
      if (!use.configuration.empty()) sandbox_.write("run.cfg", use.configuration);
      RunResult result = run(use.arguments);
      EXPECT_EQ(result.exitCode, 255) << use.what << (fifo ? " FIFO" : "");
      EXPECT_NE(result.output.find(AccessRefused), std::string::npos)
          << use.what << (fifo ? " FIFO" : "") << ": " << result.output;
      // The content is compared for regular files only; opening a FIFO without a writer would
      // block the test itself.
      if (!fifo) {
        EXPECT_EQ(sandbox_.read("shared/x.cfg"), sandbox_.read("own.cfg"));
      }
    }
  }
}

TEST_F(SharedDirectory, TheFilesOfTheUserAndOfTheDirectorysOwnerAreUsedAsBefore) {
  sandbox_.write("host.log", transfers(1, 3));
  Reference reference = referenceRun(sandbox_, transfers(1, 3));
  // An existing file of the user's own keeps its lower-case name and is overwritten; REP.TXT is
  // not created beside it.
  sandbox_.write("shared/rep.txt", "old");
  sandbox_.write("run.cfg", configuration("host.log", "shared/rep.txt", "rep.ans"));
  RunResult result = run();
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(sandbox_.read("shared/rep.txt"), reference.plain);

  // Giving the directory away changes which files are accepted: the planted file now belongs to
  // the directory's owner and may be used, although the sticky bit is still set.
  ASSERT_EQ(chown(sandbox_.path("shared").c_str(), other_.user, other_.group), 0);
  plant("shared/theirs.txt", "old");
  sandbox_.write("run.cfg", configuration("host.log", "shared/theirs.txt", "rep.ans"));
  result = run();
  EXPECT_EQ(result.exitCode, 0) << "the directory's owner could have removed any file anyway";
  EXPECT_EQ(sandbox_.read("shared/theirs.txt"), reference.plain);
}

TEST_F(SharedDirectory, AHardLinkThereIsNeverUsed) {
  sandbox_.write("host.log", transfers(1, 3));
  // The link shares the inode of the user's own file, so its owner is root and a check of
  // ownership alone would let it pass.
  ASSERT_EQ(link(sandbox_.path("victim.txt").c_str(), sandbox_.path("shared/rep.txt").c_str()), 0);
  ASSERT_EQ(link(sandbox_.path("host.log").c_str(), sandbox_.path("shared/host.log").c_str()), 0);
  // The first configuration reaches a hard link as a report and the second as the log; both must
  // be refused.
  for (const auto& cfg : {configuration("host.log", "shared/rep.txt", "rep.ans"),
                          configuration("shared/host.log", "rep.txt", "rep.ans")}) {
    sandbox_.write("run.cfg", cfg);
    expectRefused(run());
    EXPECT_EQ(sandbox_.read("victim.txt"), "precious\r\n");
  }
}

/// Swaps the names a and b, as the other user, until killed.
pid_t keepSwapping(const std::string& a, const std::string& b, const Credentials& as) {
  // The parent gets the child's id, or -1 if the fork failed, and returns it for the caller to
  // check. The child never returns into the test.
  pid_t child = fork();
  if (child != 0) return child;
  // The group must be changed first, because after setuid the process no longer has the right to
  // do so. _exit ends the child without running the test program's exit handlers.
  if (setgid(as.group) != 0 || setuid(as.user) != 0) _exit(126);
  // The exchange is atomic, so both names exist at every moment and a run meets either the
  // directory or the link, never a gap.
  for (;;) renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE);
}

// The other user swaps shared/x.d between a directory of their own and a link
// to the user's directory, in the hope that the run checks the one and opens
// the other. A window of one run in a hundred shows within these runs.
TEST_F(SharedDirectory, ADirectorySwappedForALinkDuringTheWalkNeverLeadsToTheUsersFiles) {
  // If one run in a hundred hit the window, the chance of missing it 300 times would be 0.99 to
  // the power of 300, about 5 percent.
  constexpr int Runs = 300;
  sandbox_.write("host.log", transfers(1, 2));
  std::filesystem::create_directory(sandbox_.path("mine"));
  sandbox_.write("mine/r.txt", "precious\r\n");
  std::filesystem::create_directory(sandbox_.path("shared/x.d"));
  ASSERT_EQ(chown(sandbox_.path("shared/x.d").c_str(), other_.user, other_.group), 0);
  ASSERT_EQ(chmod(sandbox_.path("shared/x.d").c_str(), 0777), 0);
  std::filesystem::create_directory_symlink(sandbox_.path("mine"), sandbox_.path("shared/x.l"));
  // lchown changes the link itself; chown would follow it and give the user's directory away.
  // Owning both names is what lets the other user rename them in a sticky directory.
  ASSERT_EQ(lchown(sandbox_.path("shared/x.l").c_str(), other_.user, other_.group), 0);
  // The user's directory already holds r.txt but no r.ans, so one report would overwrite a file
  // there and the other would create one.
  sandbox_.write("run.cfg", configuration("host.log", "shared/x.d/r.txt", "shared/x.d/r.ans"));
  pid_t swapper = keepSwapping(sandbox_.path("shared/x.d"), sandbox_.path("shared/x.l"), other_);
  ASSERT_GT(swapper, 0);
  // Either outcome is right for a single run, depending on what the path led to at that moment, so
  // they are counted and not compared with fixed numbers.
  int written = 0, refused = 0;
  for (int i = 0; i < Runs; ++i) {
    RunResult result = run();
    (result.exitCode == 0 ? written : refused) += 1;
    if (sandbox_.read("mine/r.txt") != "precious\r\n" || sandbox_.exists("mine/r.ans")) {
      // This records the failure without returning, and the break leads on to the code below, so
      // the swapping process is still stopped.
      ADD_FAILURE() << "run " << i << " wrote into the user's directory";
      break;
    }
  }
  // The swapper loops without end, so it has to be killed, and waitpid then collects its status
  // and leaves no zombie behind.
  kill(swapper, SIGKILL);
  int status = 0;
  waitpid(swapper, &status, 0);
  // A swapper that was still running dies by the signal and has not exited. One that failed to
  // change its ids had already exited with 126, and its runs would have proved nothing.
  EXPECT_FALSE(WIFEXITED(status)) << "the swapper could not become the other user";
  auto entries = std::distance(std::filesystem::directory_iterator(sandbox_.path("mine")),
                               std::filesystem::directory_iterator());
  // Counting entries catches a report created under any spelling; the one allowed entry is r.txt.
  EXPECT_EQ(entries, 1) << "no report was made in the user's directory";
  EXPECT_GT(written + refused, 0);
}

}  // namespace
}  // namespace tavrik::testing
