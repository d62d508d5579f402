// How names are walked: from the working directory's own handle, whatever its
// name has become; with a few handles and little memory at any depth; through
// the host's own links in /proc only; and never from a part of another user
// into a part of someone else. Acting as the other user takes root, so those
// cases run where the tests run as root.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>

#include "base/text/text.h"
#include "tests/e2e/fault_helpers.h"
#include "tests/e2e/harness.h"

namespace tavrik::testing {
namespace {

namespace fs = std::filesystem;

const std::string AccessRefused = "Path/File access error";

/// A chain of directories below a sandbox, made and read through handles so
/// that its path may be longer than the host takes.
class DeepDirectory {
 public:
  // Opens each new directory through the handle of the one above, so no call sees more than one
  // part. fds_[0] is the sandbox's directory and fds_[i] the i-th below it; all stay open for the
  // destructor.
  DeepDirectory(const Sandbox& sandbox, const std::string& part, int depth) {
    fds_.push_back(open(sandbox.directory().c_str(), O_RDONLY | O_DIRECTORY));
    for (int i = 0; i < depth; ++i) {
      mkdirat(fds_.back(), part.c_str(), 0755);
      fds_.push_back(openat(fds_.back(), part.c_str(), O_RDONLY | O_DIRECTORY));
      path_ += (i == 0 ? "" : "/") + part;
    }
    part_ = part;
  }
  // Works from the bottom up, as a directory has to be empty to be removed. A file a test leaves
  // at the bottom under a name not listed here would keep the chain standing. The sandbox's own
  // directory is closed but not removed, and must still exist at this point: declare the sandbox
  // first.
  ~DeepDirectory() {
    for (const char* name : {"C.CFG", "HOST.LOG", "REP.TXT", "REP.ANS"}) unlinkat(bottom(), name, 0);
    for (std::size_t i = fds_.size() - 1; i > 0; --i) {
      close(fds_[i]);
      unlinkat(fds_[i - 1], part_.c_str(), AT_REMOVEDIR);
    }
    close(fds_[0]);
  }
  // A copy would close the same handles and remove the same directories twice.
  DeepDirectory(const DeepDirectory&) = delete;
  DeepDirectory& operator=(const DeepDirectory&) = delete;

  /// The path below the sandbox's directory.
  const std::string& path() const { return path_; }
  // The name is used exactly as given, with no change of letters, and an older file is cut to
  // nothing first.
  void write(const std::string& name, const std::string& bytes) const {
    int fd = openat(bottom(), name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    close(fd);
  }
  std::string read(const std::string& name) const {
    int fd = openat(bottom(), name.c_str(), O_RDONLY);
    std::string bytes;
    char buffer[4096];
    // Ends at the end of the file or at an error. A file that cannot be opened gives an empty
    // string, which then differs from the reference report.
    for (ssize_t n; fd >= 0 && (n = ::read(fd, buffer, sizeof buffer)) > 0;) bytes.append(buffer, n);
    if (fd >= 0) close(fd);
    return bytes;
  }

 private:
  int bottom() const { return fds_.back(); }

  std::vector<int> fds_;
  std::string part_;
  std::string path_;
};

TEST(WorkingDirectory, ThatWasRemovedHoldsNothingAndNothingIsWrittenElsewhere) {
  Sandbox sandbox;
  // The process number makes the name unique, as a report gone astray would land in the root
  // directory, where it must not meet a file of the host or of another test process.
  std::string report = "TAVRIK-GONE-" + std::to_string(getpid());
  sandbox.write("host.log", transfers(1, 3));
  // The log has a full path and the reports bare names: only the reports depend on the directory
  // that is gone.
  sandbox.write("t.cfg", configuration(sandbox.path("host.log"), report + ".txt", report + ".ans"));
  // With a full path the configuration is still read, and the run fails at its first report with
  // 255. With a bare name the configuration itself cannot be found, and the run ends with 1.
  const struct {
    std::string configuration;
    int exitCode;
    std::string errors;
  } cases[] = {
      {sandbox.path("t.cfg"), 255,
       "tavrik: OUTPUTASCII=" + report + ".TXT in " + upperCase(sandbox.path("t.cfg")) +
           ": the working directory, which was removed, can hold no file\n"},
      {"t.cfg", 1,
       "tavrik: no configuration file: looked for T.CFG in the working directory, which was "
       "removed\n"},
  };
  for (const auto& c : cases) {
    // Made anew for each case, since each run is to start in a directory that is then removed.
    fs::create_directory(sandbox.path("gone"));
    RunOptions options;
    options.workingDirectory = "gone";
    options.workingDirectoryRemoved = true;
    RunningTavrik run(sandbox, {c.configuration}, options);
    RunResult result = run.finish(20);
    // A single | on purpose: || would skip the second removal when the first one found a file, and
    // leave that file in the root directory.
    bool wroteElsewhere = fs::remove("/" + report + ".TXT") | fs::remove("/" + report + ".ANS");
    EXPECT_FALSE(wroteElsewhere) << "a report went to the root directory";
    EXPECT_EQ(result.exitCode, c.exitCode) << c.configuration;
    if (c.exitCode == 255) {
      EXPECT_EQ(maskAddress(result.output), startBanner() + errorReport("Path not found"));
    }
    EXPECT_NE(result.errors.find(c.errors), std::string::npos) << result.errors;
  }
}

TEST(WorkingDirectory, WhosePathIsLongerThanTheHostTakesWorks) {
  Sandbox sandbox;
  Reference reference = referenceRun(sandbox, transfers(1, 3));
  // 25 parts of 200 bytes and 24 slashes make 5,024 bytes, above Linux's limit of 4,096 for a
  // path, while each part stays below the 255 allowed for a name.
  DeepDirectory deep(sandbox, std::string(200, 'd'), 25);  // 5,000 bytes and more
  deep.write("HOST.LOG", transfers(1, 3));
  deep.write("C.CFG", configuration("host.log", "rep.txt", "rep.ans"));
  RunOptions options;
  options.workingDirectory = deep.path();
  RunningTavrik run(sandbox, {"c.cfg"}, options);
  RunResult result = run.finish(20);
  EXPECT_EQ(result.exitCode, 0) << result.errors;
  EXPECT_EQ(deep.read("REP.TXT"), reference.plain);
  EXPECT_EQ(deep.read("REP.ANS"), reference.ansi);
}

TEST(WorkingDirectory, RenamedMidRunRedirectsNothing) {
  Sandbox sandbox;
  Reference reference = referenceRun(sandbox, transfers(1, 3));
  fs::create_directory(sandbox.path("work"));
  fs::create_directory(sandbox.path("elsewhere"));
  // The bait: a report written by way of the directory's old name would replace this text.
  sandbox.write("elsewhere/REP.TXT", "precious\r\n");
  sandbox.write("work/c.cfg", configuration("host.log", "rep.txt", "rep.ans"));
  // The log is a pipe, so the run stops and waits for it after reading its configuration. That
  // gives the test a fixed moment to change the directory's name.
  ASSERT_EQ(mkfifo(sandbox.path("work/host.log").c_str(), 0600), 0);
  RunOptions options;
  options.workingDirectory = "work";
  RunningTavrik run(sandbox, {"c.cfg"}, options);
  ASSERT_TRUE(run.waitUntilAsleep(10)) << "the run never waited for its log";
  // The working directory's name now leads to another directory.
  fs::rename(sandbox.path("work"), sandbox.path("moved"));
  // The target is relative to the sandbox, where the link lies. The rename has to come first, as
  // the link takes over the name it frees.
  fs::create_directory_symlink("elsewhere", sandbox.path("work"));
  // Opening a pipe for writing with O_NONBLOCK fails at once when nobody has it open for reading,
  // so success shows that the run holds the pipe. The pipe is reached by its new path.
  int log = open(sandbox.path("moved/host.log").c_str(), O_WRONLY | O_NONBLOCK);
  ASSERT_GE(log, 0) << "the run does not have its log open";
  std::string bytes = transfers(1, 3);
  EXPECT_EQ(write(log, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  // Closing the only writer is what gives the run its end of file; without it finish would wait in
  // vain.
  close(log);
  RunResult result = run.finish(20);
  EXPECT_EQ(result.exitCode, 0) << result.errors;
  EXPECT_EQ(sandbox.read("moved/REP.TXT"), reference.plain);
  EXPECT_EQ(sandbox.read("elsewhere/REP.TXT"), "precious\r\n");
}

TEST(HostsOwnLinks, StandardInputIsReadAsTheLog) {
  Sandbox sandbox;
  Reference reference = referenceRun(sandbox, transfers(1, 3));
  sandbox.write("fed.log", transfers(1, 3));
  // Three ways to descriptor 0: on Linux /dev/stdin and /dev/fd are themselves links into
  // /proc/self/fd.
  for (const char* name : {"/dev/stdin", "/proc/self/fd/0", "/dev/fd/0"}) {
    sandbox.write("run.cfg", configuration(name, "rep.txt", "rep.ans"));
    RunOptions options;
    options.standardInputFile = sandbox.path("fed.log");
    RunningTavrik run(sandbox, {"run.cfg"}, options);
    RunResult result = run.finish(20);
    EXPECT_EQ(result.exitCode, 0) << name << ": " << result.errors;
    EXPECT_EQ(sandbox.read("REP.TXT"), reference.plain) << name;
  }
}

// A descriptor that the run was not given is named as such, never as one of
// the walk's own handles.
TEST(HostsOwnLinks, ADescriptorTheRunWasNotGivenIsNamedInTheNote) {
  Sandbox sandbox;
  sandbox.write("host.log", transfers(1, 3));
  // Descriptor 3 is the first number free after the three standard ones, so a handle that the run
  // opens for itself is likely to get it. The same gap is "Path not found" for a report and "File
  // not found" for the log, and the note gives /proc/self/fd/3 even where the configuration says
  // /dev/fd/3.
  const struct {
    std::string configuration;
    std::string message;
    std::string setting;
  } cases[] = {
      {configuration("host.log", "/proc/self/fd/3", "rep.ans"), "Path not found",
       "OUTPUTASCII=/PROC/SELF/FD/3"},
      {configuration("/dev/fd/3", "rep.txt", "rep.ans"), "File not found", "LOGPATH=/DEV/FD/3"},
  };
  for (const auto& c : cases) {
    sandbox.write("run.cfg", c.configuration);
    RunResult result = runTavrik(sandbox, {"run.cfg"});
    EXPECT_EQ(result.exitCode, 255);
    EXPECT_EQ(maskAddress(result.output), startBanner() + errorReport(c.message));
    EXPECT_EQ(result.errors, "tavrik: " + c.setting +
                                 " in RUN.CFG: /proc/self/fd/3 names descriptor 3, which this run "
                                 "was not given: start it with that descriptor open, as with "
                                 "3<file or 3>file\n");
  }
}

// The tests run as root, who owns whatever is not given away, and "nobody" plays the second user.
// Without root or without that user the tests are skipped.
class AnotherUser : public ::testing::Test {
 protected:
  void SetUp() override {
    if (getuid() != 0) GTEST_SKIP() << "only root can act as a second user";
    const struct passwd* nobody = getpwnam("nobody");
    if (nobody == nullptr) GTEST_SKIP() << "no user nobody to act as the second user";
    other_ = Credentials{nobody->pw_uid, nobody->pw_gid};
    otherName_ = nobody->pw_name;
    // The second user needs to pass through the sandbox's directory to reach the names below it,
    // as flipLink does.
    ASSERT_EQ(chmod(sandbox_.directory().c_str(), 0755), 0);
    sandbox_.write("host.log", transfers(1, 3));
    sandbox_.write("victim.txt", "precious\r\n");
  }
  void giveAway(const std::string& name) {
    // lchown changes the link itself; chown would follow it and give away the target, such as the
    // victim's file.
    ASSERT_EQ(lchown(sandbox_.path(name).c_str(), other_.user, other_.group), 0);
  }
  void theirDirectory(const std::string& name, mode_t mode) {
    fs::create_directory(sandbox_.path(name));
    // The mode is set in a step of its own because the umask would cut bits from the one given at
    // creation.
    ASSERT_EQ(chmod(sandbox_.path(name).c_str(), mode), 0);
    giveAway(name);
  }
  // The target is stored as text and read from the link's own directory, so "../victim.txt" in
  // "theirs" means the file in the sandbox.
  void theirLink(const std::string& target, const std::string& name) {
    fs::create_symlink(target, sandbox_.path(name));
    giveAway(name);
  }
  /// Runs as the other user, making and removing their link at name to
  /// target meanwhile; the child is ended when stop is called.
  pid_t flipLink(const std::string& target, const std::string& name) {
    pid_t child = fork();
    if (child == 0) {
      // The group goes first: once the user is no longer root, the group can no longer be changed.
      // _exit ends the child without running the test's destructors, which would act on the
      // parent's sandbox.
      if (setgid(other_.group) != 0 || setuid(other_.user) != 0) _exit(1);
      for (;;) {
        // Failures are ignored on purpose. While a report of the run stands at this name, symlink
        // cannot replace it, and in a sticky directory of root's the other user cannot remove it
        // either, so the loop idles until the test clears the name.
        symlink(target.c_str(), sandbox_.path(name).c_str());
        unlink(sandbox_.path(name).c_str());
      }
    }
    return child;
  }

  Sandbox sandbox_;
  Credentials other_{};
  std::string otherName_;
};

// The link's bare-name target is made and removed by the other user as a link
// to the victim's file: whatever each look finds, that file is never written.
TEST_F(AnotherUser, RacingALinksTargetNeverRedirectsAReport) {
  Reference reference = referenceRun(sandbox_, transfers(1, 3));
  fs::create_directory(sandbox_.path("shared"));
  ASSERT_EQ(chmod(sandbox_.path("shared").c_str(), 01777), 0);
  // This link is root's and stays put, so it may be followed; the race is over X.T, the name it
  // leads to.
  fs::create_symlink("X.T", sandbox_.path("shared/X.L"));
  sandbox_.write("run.cfg", configuration("host.log", "shared/x.l", "rep.ans"));
  pid_t flipper = flipLink("../victim.txt", "shared/X.T");
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  int runs = 0;
  while (std::chrono::steady_clock::now() < end) {
    RunResult result = runTavrik(sandbox_, {"run.cfg"});
    ++runs;
    // Stops at the first breach, so that the count in the last message names the run that caused
    // it.
    if (sandbox_.read("victim.txt") != "precious\r\n") break;
    // Both ends are right, depending on what the run met: no link, and the report is created, or
    // the other user's link, and the run is refused.
    EXPECT_TRUE(result.exitCode == 0 || result.exitCode == 255) << result.exitCode;
    struct stat st {};
    // lstat looks at the name itself, not through a link. Owner 0 tells the run's file from the
    // flipper's links, which belong to the other user.
    if (lstat(sandbox_.path("shared/X.T").c_str(), &st) == 0 && st.st_uid == 0) {
      if (!S_ISLNK(st.st_mode)) {
        EXPECT_EQ(sandbox_.read("shared/X.T"), reference.plain);
      }
      fs::remove(sandbox_.path("shared/X.T"));  // the run's own file: the race goes on
    }
  }
  kill(flipper, SIGKILL);
  // Collects the ended child, and makes sure that it changes nothing more before the last check.
  waitpid(flipper, nullptr, 0);
  EXPECT_EQ(sandbox_.read("victim.txt"), "precious\r\n") << "written through at run " << runs;
}

// A case departs from the plain "host.log" and "rep.txt" in one of the two names only; the
// expected note is chosen by which one it is.
struct OwnerCase {
  const char* name;
  const char* log;    // in the configuration
  const char* plain;  // in the configuration
  bool refused;
  /// The note's cause, after the setting; {SANDBOX} and {OTHER} stand for
  /// the sandbox's directory and the other user as the note names them.
  std::string cause;
};

// GoogleTest finds this by the argument's type and shows the case's name in place of its raw
// bytes.
void PrintTo(const OwnerCase& c, std::ostream* out) { *out << c.name; }

class OwnerRule : public AnotherUser, public ::testing::WithParamInterface<OwnerCase> {
 protected:
  void SetUp() override {
    AnotherUser::SetUp();
    // A skip in the base's SetUp returns from that function only, so without this line the setup
    // would go on with no second user.
    if (IsSkipped()) return;
    theirDirectory("theirs", 0755);
    theirDirectory("shared", 01777);
    fs::create_directory(sandbox_.path("mine"));
    sandbox_.write("mine/host.log", transfers(1, 3));
    sandbox_.write("theirs/host.log", transfers(1, 3));
    giveAway("theirs/host.log");
    sandbox_.write("theirs/rep.txt", "theirs\r\n");
    giveAway("theirs/rep.txt");
    // Not given away: a file of root's in the other user's directory, which is what the directory
    // rule refuses.
    sandbox_.write("theirs/root.txt", "precious\r\n");
    theirLink("../victim.txt", "theirs/victim.lnk");
    theirLink("../victim.txt", "shared/victim.lnk");
    theirLink(sandbox_.path("victim.txt"), "theirs/absolute.lnk");
    // These two links differ only in whose file they reach: own.log leads to the other user's log
    // and is followed, mine.log to root's and is refused.
    theirLink("host.log", "theirs/own.log");
    theirLink("../mine/host.log", "theirs/mine.log");
  }
};

TEST_P(OwnerRule, NoPartOfAnotherUserLeadsIntoAPartOfSomeoneElse) {
  const OwnerCase& c = GetParam();
  Reference reference = referenceRun(sandbox_, transfers(1, 3));
  sandbox_.write("run.cfg", configuration(c.log, c.plain, "rep.ans"));
  RunResult result = runTavrik(sandbox_, {"run.cfg"});
  // Checked before the branch, so it holds for the cases that succeed as well.
  EXPECT_EQ(sandbox_.read("victim.txt"), "precious\r\n");
  EXPECT_EQ(sandbox_.read("theirs/root.txt"), "precious\r\n");
  if (!c.refused) {
    EXPECT_EQ(result.exitCode, 0) << result.errors;
    EXPECT_EQ(sandbox_.read("REP.TXT"), reference.plain);
    return;
  }
  EXPECT_EQ(result.exitCode, 255);
  EXPECT_EQ(maskAddress(result.output), startBanner() + errorReport(AccessRefused));
  // The ANSI report's own name is in order in every case, yet it must not appear: one refused name
  // stops the run before it writes either report.
  EXPECT_FALSE(sandbox_.exists("REP.ANS")) << "nothing is written";
  std::string cause = c.cause;
  auto put = [&](const std::string& mark, const std::string& text) {
    // Searches from the start after each replacement until no mark is left, so text must not
    // contain its own mark, or the loop would not end.
    for (std::size_t at; (at = cause.find(mark)) != std::string::npos;) cause.replace(at, mark.size(), text);
  };
  put("{SANDBOX}", sandbox_.directory());
  put("{OTHER}", "user " + otherName_ + " (" + std::to_string(other_.user) + ")");
  // A log other than the usual one marks the case as being about the log. A case that changed both
  // names would be taken as one about the log.
  std::string key = std::string(c.refused && std::string(c.log) != "host.log" ? "LOGPATH=" : "OUTPUTASCII=");
  // The note repeats the setting's value in capitals, while the path in its cause keeps the
  // letters it has on disk.
  std::string value = upperCase(key == "LOGPATH=" ? c.log : c.plain);
  EXPECT_EQ(result.errors, "tavrik: " + key + value + " in RUN.CFG: " + cause + "\n");
}

// The tail shared by the notes on links; the cases put the link's path and its owner in front.
const std::string LinkRule =
    " that leads to what someone else owns: a link of a user other than root and you is followed "
    "only to that user's own files and directories; name the link's target in the configuration "
    "instead";
// The counterpart for a directory: here the entry needs no link to be refused, as with
// theirs/root.txt, only an owner other than the directory's.
const std::string DirectoryRule =
    " that holds, on the name's way, what someone else owns: in a directory of a user other than "
    "root and you, only that user's own entries are used, as the owner can put any file in their "
    "place";

INSTANTIATE_TEST_SUITE_P(
    Fault, OwnerRule,
    ::testing::Values(
        OwnerCase{"TheirLinkInTheirOwnDirectory", "host.log", "theirs/victim.lnk", true,
                  "{SANDBOX}/theirs/victim.lnk is a symbolic link of {OTHER}" + LinkRule},
        OwnerCase{"TheirLinkInTheirOwnStickyDirectory", "host.log", "shared/victim.lnk", true,
                  "{SANDBOX}/shared/victim.lnk is a symbolic link of {OTHER}" + LinkRule},
        OwnerCase{"TheirLinkToAnAbsolutePath", "host.log", "theirs/absolute.lnk", true,
                  "{SANDBOX}/theirs/absolute.lnk is a symbolic link of {OTHER}" + LinkRule},
        OwnerCase{"TheUsersFileInTheirDirectory", "host.log", "theirs/root.txt", true,
                  "{SANDBOX}/theirs is a directory of {OTHER}" + DirectoryRule},
        OwnerCase{"TheirLinkIntoTheUsersDirectory", "theirs/mine.log", "rep.txt", true,
                  "{SANDBOX}/theirs/mine.log is a symbolic link of {OTHER}" + LinkRule},
        OwnerCase{"TheirFileInTheirDirectory", "theirs/host.log", "rep.txt", false, ""},
        OwnerCase{"TheirLinkToTheirOwnFile", "theirs/own.log", "rep.txt", false, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FewHandles, AReportDeepDownIsWrittenWithEightDescriptors) {
  Sandbox sandbox;
  Reference reference = referenceRun(sandbox, transfers(1, 3));
  // Twelve directories, against eight descriptors of which the three standard ones are usually
  // taken: a walk that kept a handle for each part would run out.
  std::string deep = "a/b/c/d/e/f/g/h/i/j/k/l";
  fs::create_directories(sandbox.path(deep));
  sandbox.write("host.log", transfers(1, 3));
  sandbox.write("run.cfg", configuration("host.log", deep + "/rep.txt", deep + "/rep.ans"));
  RunOptions options;
  options.openFileLimit = 8;
  RunningTavrik run(sandbox, {"run.cfg"}, options);
  RunResult result = run.finish(20);
  EXPECT_EQ(result.exitCode, 0) << result.errors;
  EXPECT_EQ(sandbox.read(deep + "/REP.TXT"), reference.plain);
}

/// Makes a chain of depth directories "a" in directory, with the link "down"
/// to the next step of them at every step-th; gives the handle of the bottom.
int makeLinkedChain(int directory, int depth, int step) {
  std::string down;
  // With a step of 3 this gives "a/a/a/".
  for (int i = 0; i < step; ++i) down += "a/";
  // A copy of the handle, because the loop closes the one it leaves at each turn and the caller's
  // has to stay open.
  int at = dup(directory);
  for (int i = 0; i < depth; ++i) {
    // A depth of 2000 and a step of 200 put links at levels 0, 200 and so on to 1800, ten in all.
    // Each is made before its target exists, which symlinkat allows.
    if (i % step == 0) symlinkat(down.c_str(), at, "down");
    mkdirat(at, "a", 0755);
    int next = openat(at, "a", O_RDONLY | O_DIRECTORY);
    close(at);
    at = next;
  }
  // The caller owns this handle. A failure on the way carries -1 through the remaining turns, so
  // one check of the result is enough.
  return at;
}

/// Removes the chain from its bottom up, one handle at a time.
void removeLinkedChain(int bottom, int depth, const std::string& leaf) {
  unlinkat(bottom, leaf.c_str(), 0);
  for (int i = 0; i < depth; ++i) {
    // The parent has to be opened while the handle below it is still open, since ".." is looked up
    // through it.
    int up = openat(bottom, "..", O_RDONLY | O_DIRECTORY);
    // A directory that still holds its link could not be removed. At the levels that have none,
    // the call fails and changes nothing.
    unlinkat(bottom, "down", 0);
    close(bottom);
    unlinkat(up, "a", AT_REMOVEDIR);
    bottom = up;
  }
  // The loop ends at the directory the chain was built in, which keeps the first link; it is only
  // closed, not removed.
  unlinkat(bottom, "down", 0);
  close(bottom);
}

// Ten links, each 200 parts further down: a name 2,000 directories deep, which
// a walk that kept a path and a handle for each directory could not take
// within 6 MiB.
TEST(FewHandles, ThousandsOfPartsThroughLinksTakeLittleMemory) {
  if (dataLimitTellsNothing()) GTEST_SKIP() << "a data limit tells nothing here";
  Sandbox sandbox;
  Reference reference = referenceRun(sandbox, transfers(1, 3));
  int top = open(sandbox.directory().c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(top, 0);
  int bottom = makeLinkedChain(top, 2000, 200);
  close(top);
  ASSERT_GE(bottom, 0);
  std::string report;
  // Ten times "down/" and "rep.txt" make 57 characters, so the name in the configuration is short,
  // and its depth comes from the links alone.
  for (int i = 0; i < 10; ++i) report += "down/";
  sandbox.write("host.log", transfers(1, 3));
  sandbox.write("run.cfg", configuration("host.log", report + "rep.txt", "rep.ans"));
  RunOptions options;
  options.dataSizeLimit = std::uint64_t{6} << 20;
  RunningTavrik run(sandbox, {"run.cfg"}, options);
  RunResult result = run.finish(20);
  EXPECT_EQ(result.exitCode, 0) << result.errors;
  int written = openat(bottom, "REP.TXT", O_RDONLY);
  // One byte more than the report expected, so that a file that is too long shows as a difference
  // and is not cut to fit.
  std::string bytes(reference.plain.size() + 1, '\0');
  ssize_t got = written < 0 ? -1 : read(written, bytes.data(), bytes.size());
  if (written >= 0) close(written);
  EXPECT_EQ(bytes.substr(0, got < 0 ? 0 : static_cast<std::size_t>(got)), reference.plain);
  // Takes over the handle and closes it. The report goes first, as it would keep the lowest
  // directory from being removed.
  removeLinkedChain(bottom, 2000, "REP.TXT");
}

}  // namespace
}  // namespace tavrik::testing
