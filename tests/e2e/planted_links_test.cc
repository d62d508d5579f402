// Symbolic links planted by another user in a directory that anyone may write,
// sticky (as /tmp is) or not, or in one of their own: a report is never
// written through them to what someone else owns. Changing a link's owner
// takes root, so these run where the tests run as root.
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "tests/e2e/fault_helpers.h"
#include "tests/e2e/harness.h"

namespace tavrik::testing {
namespace {

/// Whose a link or the shared directory is, and who runs tavrik.
enum class Who { Root, Nobody, Stranger };

struct PlantCase {
  const char* name;
  const char* report;     // the plain report's name in the configuration
  const char* link;       // the link made in the sandbox, pointing at target
  const char* target;
  Who linkOwner;
  Who directoryOwner;     // of the directory "shared"
  bool sticky;            // "shared" is 1777, or else 0777
  Who runner;
  bool followed;
  /// When set, root's own link MINE.TXT to it comes first on the way.
  const char* rootsLinkTo = nullptr;
};

void PrintTo(const PlantCase& c, std::ostream* out) { *out << c.name; }

class PlantedLink : public ::testing::TestWithParam<PlantCase> {};

TEST_P(PlantedLink, IsFollowedOnlyWhenNobodyElseCanHavePlantedIt) {
  const PlantCase& c = GetParam();
  if (getuid() != 0) GTEST_SKIP() << "only root can give a link to another user";
  const struct passwd* nobody = getpwnam("nobody");
  if (nobody == nullptr) GTEST_SKIP() << "no user nobody";
  auto uid = [&](Who who) {
    return who == Who::Root ? 0u : who == Who::Nobody ? nobody->pw_uid : 4242u;
  };
  Sandbox sandbox;
  sandbox.write("host.log", transfers(1, 3));
  Reference reference = referenceRun(sandbox, transfers(1, 3));
  std::filesystem::create_directory(sandbox.path("shared"));
  std::filesystem::create_directory(sandbox.path("real"));
  ASSERT_EQ(chmod(sandbox.path("shared").c_str(), c.sticky ? 01777 : 0777), 0);
  ASSERT_EQ(chown(sandbox.path("shared").c_str(), uid(c.directoryOwner), 0), 0);
  ASSERT_EQ(chmod(sandbox.path("real").c_str(), 0777), 0);
  sandbox.write("victim.txt", "precious\r\n");
  ASSERT_EQ(chmod(sandbox.path("victim.txt").c_str(), 0666), 0);  // anyone could write it
  std::filesystem::create_symlink(c.target, sandbox.path(c.link));
  ASSERT_EQ(lchown(sandbox.path(c.link).c_str(), uid(c.linkOwner), 0), 0);
  if (c.rootsLinkTo) std::filesystem::create_symlink(c.rootsLinkTo, sandbox.path("MINE.TXT"));
  sandbox.write("run.cfg", configuration("host.log", c.report, "run.ans"));
  ASSERT_EQ(chmod(sandbox.directory().c_str(), 0777), 0);  // the other user writes RUN.ANS

  std::optional<Credentials> as;
  if (c.runner != Who::Root) as = Credentials{uid(c.runner), nobody->pw_gid};
  RunningTavrik run(sandbox, {"run.cfg"}, as);
  RunResult result = run.finish();
  ASSERT_NE(result.exitCode, 126) << "could not become the other user";
  if (c.followed) {
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(sandbox.read("victim.txt"), reference.plain) << "the link was followed";
  } else {
    EXPECT_EQ(result.exitCode, 255);
    EXPECT_EQ(maskAddress(result.output), startBanner() + errorReport("Path/File access error"));
    EXPECT_EQ(sandbox.read("victim.txt"), "precious\r\n");
    EXPECT_FALSE(sandbox.exists("real/R.TXT"));
    EXPECT_FALSE(sandbox.exists("RUN.ANS")) << "nothing is written";
  }
}

// "../victim.txt" is the victim seen from "shared".
INSTANTIATE_TEST_SUITE_P(
    Fault, PlantedLink,
    ::testing::Values(
        PlantCase{"ByAnotherUser", "shared/r.txt", "shared/R.TXT", "../victim.txt", Who::Nobody,
                  Who::Root, true, Who::Root, false},
        PlantCase{"InOtherLetters", "shared/R.TXT", "shared/r.txt", "../victim.txt",
                  Who::Nobody, Who::Root, true, Who::Root, false},
        PlantCase{"ByAThirdUserForTheOtherUser", "shared/r.txt", "shared/R.TXT",
                  "../victim.txt", Who::Stranger, Who::Root, true, Who::Nobody, false},
        PlantCase{"AsADirectoryOnTheWay", "shared/dir/r.txt", "shared/DIR", "../real",
                  Who::Nobody, Who::Root, true, Who::Root, false},
        PlantCase{"BehindTheUsersOwnLink", "mine.txt", "shared/R.TXT", "../victim.txt",
                  Who::Nobody, Who::Root, true, Who::Root, false, "shared/R.TXT"},
        PlantCase{"ByTheUserHimself", "shared/r.txt", "shared/R.TXT", "../victim.txt",
                  Who::Root, Who::Root, true, Who::Root, true},
        PlantCase{"ByTheOtherUserHimself", "shared/r.txt", "shared/R.TXT", "../victim.txt",
                  Who::Nobody, Who::Root, true, Who::Nobody, true},
        PlantCase{"ByTheDirectorysOwner", "shared/r.txt", "shared/R.TXT", "../victim.txt",
                  Who::Nobody, Who::Nobody, true, Who::Root, false},
        PlantCase{"InADirectoryThatIsNotSticky", "shared/r.txt", "shared/R.TXT",
                  "../victim.txt", Who::Nobody, Who::Root, false, Who::Root, false},
        PlantCase{"ByRootInADirectoryThatIsNotSticky", "shared/r.txt", "shared/R.TXT",
                  "../victim.txt", Who::Root, Who::Root, false, Who::Root, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tavrik::testing
