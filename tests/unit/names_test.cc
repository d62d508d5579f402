/*
 * Checks how DOS-style names are completed to host paths, how patterns find files, and which names
 * are refused with which code. NamesTest builds a directory tree under /tmp for each of its tests,
 * makes it the working directory and removes it afterwards. Its helpers complete and find pass
 * names through NamesSystem, which uses the host's file system but lets a test choose the working
 * directory, refuse a listing and see what was listed. Most tests are tables of a name and its
 * expected path, file or error code, with codeOf turning a failure into a number. Two derived
 * systems alter what a look at an entry reports or leaves behind, to test links and ownership.
 */
#include "base/host/windows_devices.h"
#include "base/paths/names.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/unit/fake_system.h"

namespace tavrik {
namespace {

namespace fs = std::filesystem;

/// The real file system, with a working directory of the test's choosing
/// (and a name for it, which may be another), a directory that can be made
/// unlistable, and a record of what was listed.
class NamesSystem : public testing::FakeSystem {
 public:
  std::string workingDir = "/";
  // While this is empty, workingDir is reported as the name too. Setting it changes only the
  // reported path, not the directory that is opened.
  std::string workingName;
  // Compared with the path that /proc/self/fd gives, so it must be absolute and have no symbolic
  // links in it.
  std::string unlistable;
  std::vector<std::string> listed;

  HostError workingDirectory(std::string* path) override {
    *path = workingName.empty() ? workingDir : workingName;
    return HostError::None;
  }
  HostError openWorkingDirectory(int* fd) override { return openRoot(workingDir, fd); }
  HostError listDirectory(int directory, std::vector<std::string>* names) override {
    // Only a handle is passed in, so its path is read back from /proc. It is recorded before the
    // refusal below, so listed holds refused listings too.
    std::string path = fs::read_symlink("/proc/self/fd/" + std::to_string(directory)).string();
    listed.push_back(path);
    if (path == unlistable) return HostError::AccessDenied;
    return FakeSystem::listDirectory(directory, names);
  }
};

/// The error code that f fails with, or 0 when it does not fail.
template <typename F>
int codeOf(F f) {
  // Only RunError is turned into a code. Another exception passes through and fails the test
  // instead of looking like a refusal.
  try {
    f();
  } catch (const RunError& error) {
    return static_cast<int>(error.code);
  }
  return 0;
}

bool hasCaseTwin(const std::string& directory, const std::string& name) {
  for (const auto& entry : fs::directory_iterator(directory)) {
    std::string other = entry.path().filename().string();
    // An entry equal to name byte for byte is not a twin, so the answer is the same whether or not
    // name exists yet.
    if (other != name && upperCase(other) == upperCase(name)) return true;
  }
  return false;
}

/// A directory under /tmp whose name no other entry there matches ignoring
/// case, so that its upper-cased name leads back to it.
std::string makeTempDirectory() {
  // The process number keeps test programs that run at once apart, and the counter moves past
  // names that are taken or have a twin.
  for (int counter = 0;; ++counter) {
    std::string name = "tavrik-names-" + std::to_string(::getpid()) + "-" + std::to_string(counter);
    if (hasCaseTwin("/tmp", name)) continue;
    std::error_code error;
    // create_directory gives false without an error when the directory already exists, and the
    // loop then tries the next counter. A true error gives an empty string, which SetUp asserts
    // against.
    if (fs::create_directory("/tmp/" + name, error)) return "/tmp/" + name;
    if (error) return {};
  }
}

void makeFile(const fs::path& path) { std::ofstream(path) << "x"; }

/// name with "\" between its parts, as the program is given it.
std::string dosName(std::string name) {
  // For example, /tmp/x/a.txt becomes C:\TMP\X\A.TXT.
  std::replace(name.begin(), name.end(), '/', '\\');
  return "C:" + upperCase(name);
}

class NamesTest : public ::testing::Test {
 protected:
  void SetUp() override {
#ifdef _WIN32
    GTEST_SKIP() << "needs names that differ only in case and symbolic links, which Windows "
                    "file systems lack; tests/unit/win32_system_test.cc covers names there";
#endif
    // The tests reach the tree through upper-cased paths such as \TMP\..., which would be
    // ambiguous if another entry of the root matched tmp ignoring case.
    ASSERT_FALSE(hasCaseTwin("/", "tmp"));
    root_ = makeTempDirectory();
    ASSERT_FALSE(root_.empty());
    fs::path r = root_;
    // TWIN has an exact match among its twins, while PAIR has none and falls to byte order: pAir
    // comes first, because A (41 hex) sorts before a (61 hex) in the second place.
    for (const char* file : {"readme.txt", "Mixed.Dat", "TWIN", "twin", "paiR", "pAir", "paIR",
                             ".hidden"}) {
      makeFile(r / file);
    }
    fs::create_directories(r / "sub" / "deeper");
    fs::create_directory(r / ".bbs");
    makeFile(r / ".bbs" / "board.log");
    makeFile(r / "sub" / "inner.txt");
    fs::create_directory(r / "locked");
    makeFile(r / "locked" / "file");
    fs::create_directory(r / "find");
    for (const char* file : {"B.LOG", "a.log", "notes.txt", "zeta", ".0.log"}) {
      makeFile(r / "find" / file);
    }
    // A directory that matches *.LOG and sorts before B.LOG, so a find that took directories would
    // give it first.
    fs::create_directory(r / "find" / "0.log");
    fs::create_symlink("notes.txt", r / "find" / "link.log");
    fs::create_symlink("missing", r / "find" / "dead.log");
    system_.workingDir = root_;
  }
  void TearDown() override {
    // TearDown also runs after a SetUp that was skipped or failed, when root_ may still be empty.
    // remove_all removes the symbolic links themselves and does not follow them.
    if (!root_.empty()) fs::remove_all(root_);
  }

  std::string complete(const std::string& name) {
    return completeName(system_, name, {Subject::None, Action::None});
  }
  Text find(const std::string& name) { return findFile(system_, name, {Subject::None, Action::None}); }

  std::string root_;
  NamesSystem system_;
};

TEST_F(NamesTest, CompletesRelativeNamesToTheEntriesTheyMatch) {
  struct Case {
    std::string name;
    std::string path;  // below the working directory
  };
  // Parts that exist take their stored spelling and the others are upper-cased: SUB\NEW gives
  // sub/NEW. A part that does not exist is no error, and ".." steps back over it as well. C:
  // before a name without a separator leaves the name relative.
  const Case cases[] = {
      {"README.TXT", "readme.txt"},
      {"readme.txt", "readme.txt"},
      {"MIXED.DAT", "Mixed.Dat"},
      {"TWIN", "TWIN"},  // equal byte for byte beats its twin
      {"PAIR", "pAir"},  // the smallest of three twins in byte order
      {"NEW.TXT", "NEW.TXT"},
      {"SUB\\INNER.TXT", "sub/inner.txt"},
      {"SUB/INNER.TXT", "sub/inner.txt"},
      {"SUB\\", "sub"},
      {"NOSUCH\\FILE.TXT", "NOSUCH/FILE.TXT"},
      {"SUB\\NEW", "sub/NEW"},
      {".\\SUB\\.\\INNER.TXT", "sub/inner.txt"},
      {"SUB\\..\\README.TXT", "readme.txt"},
      {".HIDDEN", ".hidden"},  // a part that begins with a dot, where it exists
      {".BBS\\BOARD.LOG", ".bbs/board.log"},
      {".bbs\\new.txt", ".bbs/NEW.TXT"},
      {"SUB\\DEEPER\\..\\..\\MIXED.DAT", "Mixed.Dat"},
      {"NOSUCH\\..\\TWIN", "TWIN"},
      {"C:README.TXT", "readme.txt"},
      {"c:sub\\inner.txt", "sub/inner.txt"},
      {"A B\x80\x7F", "A B\x80\x7F"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(complete(c.name), root_ + "/" + c.path) << c.name;
  }
}

TEST_F(NamesTest, CompletesNamesFromTheRoot) {
  // Leaves the working directory for its parent and comes back by the upper-cased name, which
  // works because makeTempDirectory chose a name without a twin.
  std::string up = "..\\" + upperCase(fs::path(root_).filename().string());
  struct Case {
    std::string name;
    std::string path;
  };
  // C: alone means the root, unlike C: followed by a name, which stays relative to the working
  // directory.
  const Case cases[] = {
      {dosName(root_ + "/README.TXT"), root_ + "/readme.txt"},
      {"c:" + root_ + "/readme.txt", root_ + "/readme.txt"},
      {upperCase(root_) + "\\SUB\\INNER.TXT", root_ + "/sub/inner.txt"},
      {up + "\\MIXED.DAT", root_ + "/Mixed.Dat"},
      {"C:", "/"},
      {"C:\\", "/"},
      {"\\", "/"},
      {"/.", "/"},
      {"\\TMP\\..", "/"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(complete(c.name), c.path) << c.name;
  }
}

// The walk starts at the working directory's handle; only the path in notes takes its name.
TEST_F(NamesTest, WalksFromTheWorkingDirectoryItselfAndNamesItAsTheHostGivesIt) {
  system_.workingDir = root_ + "/sub";
  system_.workingName = "/NAME/AS/GIVEN";
  // No /NAME/AS/GIVEN is made, so the lower-case inner.txt can only come from listing sub through
  // its handle.
  EXPECT_EQ(complete("INNER.TXT"), "/NAME/AS/GIVEN/inner.txt");
  // The ".." takes the last part off the given name, so /NAME/AS/GIVEN becomes /NAME/AS.
  EXPECT_EQ(complete("..\\TWIN"), "/NAME/AS/TWIN");
  EXPECT_EQ(complete("DEEPER\\..\\NEW.TXT"), "/NAME/AS/GIVEN/NEW.TXT");
}

/// Puts another link in the place of link as soon as a look describes it.
class SwappingLink : public NamesSystem {
 public:
  std::string link;
  std::string otherTarget;
  bool swapped = false;

  HostError statAt(int directory, const std::string& name, bool followLink,
                   FileInfo* info) override {
    return swapOnce(NamesSystem::statAt(directory, name, followLink, info), *info);
  }
  HostError statDescriptor(int fd, FileInfo* info) override {
    return swapOnce(NamesSystem::statDescriptor(fd, info), *info);
  }

 private:
  HostError swapOnce(HostError result, const FileInfo& info) {
    // The result and info were filled in before the swap and still describe the old link, so a
    // second look would disagree with the first. Looks that fail or meet no link leave the swap
    // for later.
    if (result == HostError::None && info.symbolicLink && !swapped) {
      swapped = true;
      // The old link has to go first, because create_symlink fails on a name that exists.
      fs::remove(link);
      fs::create_symlink(otherTarget, link);
    }
    return result;
  }
};

// What the walk checks of a link (its owner) and the text it follows come from one look.
TEST_F(NamesTest, FollowsTheTextOfTheLinkThatItLookedAt) {
  fs::create_symlink("readme.txt", root_ + "/swapped");
  SwappingLink system;
  system.workingDir = root_;
  system.link = root_ + "/swapped";
  system.otherTarget = "Mixed.Dat";
  // The look sees a link to readme.txt, and by the time it returns the link leads to Mixed.Dat.
  // Reading the text again would therefore give the wrong path.
  EXPECT_EQ(completeName(system, "SWAPPED", {Subject::None, Action::None}), root_ + "/readme.txt");
  // Without this check the test would also pass if no swap had taken place.
  EXPECT_TRUE(system.swapped);
}

/// Every entry whose name begins with "their" belongs to another user.
class TheirEntries : public NamesSystem {
 public:
  // Must differ from userId(), or no entry would count as another user's.
  static constexpr std::uint32_t Other = 4242;

  HostError statDescriptor(int fd, FileInfo* info) override {
    HostError result = NamesSystem::statDescriptor(fd, info);
    // A handle carries no name, so the entry's name is read from /proc to be judged by the same
    // rule as in the other two looks.
    std::string path = fs::read_symlink("/proc/self/fd/" + std::to_string(fd)).string();
    return owned(result, fs::path(path).filename().string(), info);
  }
  HostError lookAt(int directory, const std::string& name, FileInfo* info,
                   std::string* linkText) override {
    return owned(NamesSystem::lookAt(directory, name, info, linkText), name, info);
  }
  HostError statAt(int directory, const std::string& name, bool followLink,
                   FileInfo* info) override {
    return owned(NamesSystem::statAt(directory, name, followLink, info), name, info);
  }

 private:
  HostError owned(HostError result, const std::string& name, FileInfo* info) {
    // Sets the owner in both cases, so the true owners of / and /tmp play no part: they count as
    // the user's own. The prefix is compared with case, which suits the lower-case names on disk.
    if (result == HostError::None) info->owner = name.starts_with("their") ? Other : userId();
    return result;
  }
};

// From another user's directory or link the walk goes on only to what that user owns.
TEST_F(NamesTest, PassesFromAnotherUsersPartOnlyToPartsOfTheirs) {
  fs::path r = root_;
  fs::create_directory(r / "theirs");
  makeFile(r / "theirs" / "theirfile");
  makeFile(r / "theirs" / "mine.txt");
  fs::create_symlink("theirfile", r / "theirs" / "theirlink");
  fs::create_symlink("readme.txt", r / "theirlink");
  fs::create_symlink("../readme.txt", r / "theirs" / "theirup");
  TheirEntries system;
  system.workingDir = root_;
  struct Case {
    const char* name;
    std::string path;  ///< the completed path, or the part the walk stopped at
    bool refused;
    bool link;
  };
  // A new name in theirs has no owner yet and passes, and ".." leads back out. For MINE.TXT the
  // error names the directory theirs, which the walk was leaving; for a refused link it names the
  // link itself.
  const Case cases[] = {
      {"THEIRS\\THEIRFILE", root_ + "/theirs/theirfile", false, false},
      {"THEIRS\\THEIRLINK", root_ + "/theirs/theirfile", false, false},
      {"THEIRS\\NEW.TXT", root_ + "/theirs/NEW.TXT", false, false},
      {"THEIRS\\..\\README.TXT", root_ + "/readme.txt", false, false},
      {"THEIRS\\MINE.TXT", root_ + "/theirs", true, false},
      {"THEIRLINK", root_ + "/theirlink", true, true},
      {"THEIRS\\THEIRUP", root_ + "/theirs/theirup", true, true},
  };
  for (const Case& c : cases) {
    // Both outcomes are checked: a refused case that returns normally fails at the EXPECT_FALSE,
    // and one that should pass but throws fails at the EXPECT_TRUE in the handler.
    try {
      EXPECT_EQ(completeName(system, c.name, {Subject::None, Action::None}), c.path) << c.name;
      EXPECT_FALSE(c.refused) << c.name;
    } catch (const RunError& error) {
      EXPECT_TRUE(c.refused) << c.name;
      EXPECT_EQ(error.code, ErrorCode::PathFileAccessError) << c.name;
      EXPECT_EQ(error.path, c.path) << c.name;
      EXPECT_TRUE(error.strangersPart.met) << c.name;
      EXPECT_EQ(error.strangersPart.link, c.link) << c.name;
      EXPECT_EQ(error.strangersPart.owner, TheirEntries::Other) << c.name;
    }
  }
}

TEST_F(NamesTest, KeepsPartsUpperCasedInADirectoryThatCannotBeListed) {
  // The file in locked is stored in lower case, but without a listing no entry can be matched.
  // Completing keeps FILE as typed, and a find gives nothing instead of failing.
  system_.unlistable = root_ + "/locked";
  EXPECT_EQ(complete("LOCKED\\FILE"), root_ + "/locked/FILE");
  EXPECT_EQ(find("LOCKED\\FILE"), "");
}

TEST_F(NamesTest, RefusesNamesThatBreakTheRules) {
  std::string aboveRoot;
  // Goes one step more than the path has parts: /tmp/x holds two slashes, so three steps are
  // written, of which two reach the root and the third goes above it.
  for (std::size_t i = 0; i <= std::size_t(std::count(root_.begin(), root_.end(), '/')); ++i) {
    aboveRoot += "..\\";
  }
  struct Case {
    std::string name;
    ErrorCode code;
  };
  // Any other drive letter is an unavailable device, while 1: is no drive at all and its colon is
  // a forbidden byte. Only one C: is taken off, so the second colon in C:C:FOO is refused too.
  const Case cases[] = {
      {"D:\\FOO", ErrorCode::DeviceUnavailable},
      {"d:foo", ErrorCode::DeviceUnavailable},
      {"Z:", ErrorCode::DeviceUnavailable},
      {"C:\\..", ErrorCode::BadFileName},
      {"\\TMP\\..\\..", ErrorCode::BadFileName},
      {aboveRoot + "TMP", ErrorCode::BadFileName},
      {".NOSUCH", ErrorCode::BadFileName},  // a dot-led part must exist
      {"SUB\\.X\\Y", ErrorCode::BadFileName},
      {".BBS\\.NEW", ErrorCode::BadFileName},
      {"...", ErrorCode::BadFileName},
      {"1:FOO", ErrorCode::BadFileName},
      {"C:C:FOO", ErrorCode::BadFileName},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(codeOf([&] { complete(c.name); }), static_cast<int>(c.code)) << c.name;
  }
}

TEST_F(NamesTest, RefusesEachForbiddenByteInAnyPart) {
  // The length is given because the first byte is NUL, at which a string built from a plain
  // literal would end.
  const std::string forbidden("\x00\x01\x1F\"+,:;<=>[]|*?", 16);
  for (char c : forbidden) {
    // The byte stands third, so that a colon here cannot be read as the end of a drive letter.
    std::string part = std::string("AB") + c + "C";
    for (const std::string& name : {part, "SUB\\" + part, part + "\\FILE"}) {
      EXPECT_EQ(codeOf([&] { complete(name); }), 64) << int(c) << " in " << name;
    }
    // A find takes wildcards in the last part only: there AB*C matches nothing and gives no error,
    // but as a directory it is refused with 64.
    bool wildcard = c == '*' || c == '?';
    EXPECT_EQ(codeOf([&] { find("FIND\\" + part); }), wildcard ? 0 : 64) << int(c);
    EXPECT_EQ(codeOf([&] { find(part + "\\FILE"); }), 64) << int(c);
  }
}

TEST_F(NamesTest, ReportsTheRuleThatAnOpenOrAFindRefusesANameBy) {
  struct Case {
    std::string name;
    bool pattern;
    NameRule rule;
    char byte;
  };
  const Case cases[] = {
      {"README.TXT", false, NameRule::None, 0},
      {"D:\\FOO", false, NameRule::None, 0},  // no such drive: code 68, no name rule
      {"SUB\\A\tB", false, NameRule::ControlByte, '\t'},
      {"A\nB", false, NameRule::ControlByte, '\n'},
      {"A|B.CFG", false, NameRule::ForbiddenByte, '|'},
      {"1:FOO", false, NameRule::ForbiddenByte, ':'},
      {"R?N.CFG", false, NameRule::Wildcard, '?'},
      {"R?N.CFG", true, NameRule::None, 0},
      {"F*\\X", true, NameRule::Wildcard, '*'},
      {std::string(system_.nameMax() + 1, 'A'), false, NameRule::PartTooLong, 0},
      {".NOSUCH", false, NameRule::DotPart, 0},
      {".HIDDEN", false, NameRule::None, 0},
      {"C:\\..", false, NameRule::AboveRoot, 0},
  };
  for (const Case& c : cases) {
    NameFault fault = brokenNameRule(system_, c.name, c.pattern);
    EXPECT_EQ(fault.rule, c.rule) << c.name;
    EXPECT_EQ(fault.byte, c.byte) << c.name;
    // Compares the reported rule with what the matching call does. D:\FOO fails with 68, so it
    // does not count as refused by a name rule. The casts to void give both branches one type.
    bool refused = codeOf([&] { c.pattern ? (void)find(c.name) : (void)complete(c.name); }) == 64;
    EXPECT_EQ(refused, c.rule != NameRule::None) << c.name << ": the rule and the refusal agree";
  }
}

TEST(WindowsDevice, IsEveryReservedNameWithAnyExtension) {
  // An empty description means that the name is no device. Case, the extension and a space before
  // the extension are ignored, but the rest must match whole: COM1 is a port and COM10 is not.
  const std::pair<const char*, const char*> cases[] = {
      {"PRN", "the printer"},       {"prn.txt", "the printer"}, {"LPT1", "a printer port"},
      {"LPT9.LOG", "a printer port"}, {"COM1", "a serial port"}, {"AUX", "the first serial port"},
      {"CON", "the console"},       {"CONOUT$", "the console"}, {"NUL", "the null device"},
      {"NUL.ANS", "the null device"}, {"COM1 .TXT", "a serial port"}, {"LPT0", ""},
      {"COM10", ""},                {"CONSOLE", ""},           {"PRNX", ""},
      {"XPRN", ""},                 {"", ""},
  };
  for (const auto& [part, device] : cases) EXPECT_EQ(windowsDeviceOf(part), device) << part;
}

TEST_F(NamesTest, AppliesTheHostLimitsOfPartAndPath) {
  std::size_t nameMax = system_.nameMax();
  EXPECT_EQ(complete(std::string(nameMax, 'A')), root_ + "/" + std::string(nameMax, 'A'));
  EXPECT_EQ(codeOf([&] { complete(std::string(nameMax + 1, 'A')); }), 64);
  // The limit counts the bytes of the pattern itself, even though these asterisks could match a
  // short name.
  EXPECT_EQ(codeOf([&] { find("FIND\\" + std::string(nameMax + 1, '*')); }), 64);

  // A relative name whose completed path is exactly length bytes long.
  auto nameOfLength = [&](std::size_t length) {
    std::string name;
    // What remains after the root and one separator. With a root of 20 bytes and a length of 4096
    // that is 4075: twenty rounds of 200 bytes and a last part of 75.
    std::size_t left = length - root_.size() - 1;
    // Stops at 200 or less, so the last part has at least one byte and the name does not end in a
    // separator. The parts stay short so that the path limit decides, not the part limit.
    for (; left > 200; left -= 200) name += std::string(199, 'A') + "\\";
    return name + std::string(left, 'A');
  };
  std::size_t pathMax = system_.pathMax();
  EXPECT_EQ(complete(nameOfLength(pathMax)).size(), pathMax);
  EXPECT_EQ(codeOf([&] { complete(nameOfLength(pathMax + 1)); }), 64);
}

TEST_F(NamesTest, FindsTheFirstRegularFileThatMatches) {
  struct Case {
    std::string name;
    Text found;
  };
  // The result is the bare file name, or empty when nothing matches. *.*.* would fit .0.log, but a
  // pattern without a leading dot passes such names by. A trailing separator searches the whole
  // directory, as * does.
  const Case cases[] = {
      {"FIND\\A.LOG", "a.log"},
      {"find\\a.log", "a.log"},
      {"FIND\\*.LOG", "B.LOG"},  // before a.log in byte order; the directory 0.log is skipped
      {"FIND\\?.LOG", "B.LOG"},
      {"FIND\\A*", "a.log"},
      {"FIND\\*Z*", "zeta"},
      {"FIND\\N?TES.*", "notes.txt"},
      {"FIND\\*.T?T", "notes.txt"},
      {"FIND\\L*", "link.log"},  // a link to a regular file
      {"FIND\\*.*.*", ""},
      {"FIND\\DEAD.LOG", ""},  // a link to nothing
      {"FIND\\0.LOG", ""},     // a directory
      {"FIND\\0*", ""},
      {"FIND\\*.DOC", ""},
      {"FIND\\..", ""},
      {"FIND\\", "B.LOG"},
      {"FIND/", "B.LOG"},
      {dosName(root_ + "/FIND/"), "B.LOG"},
      {dosName(root_ + "/FIND/*.TXT"), "notes.txt"},
      {"SUB\\..\\FIND\\Z*", "zeta"},
      {"TWIN", "TWIN"},
      {"PAIR", "pAir"},
      {"*", "Mixed.Dat"},  // not .hidden, nor the directories
      {"FIND\\.0.LOG", ".0.log"},
      {"FIND\\.*", ".0.log"},  // only a pattern that begins with a dot finds such a name
      {".HIDDEN", ".hidden"},
      {".BBS\\*.LOG", "board.log"},
      {".NOSUCH", ""},
      {"SUB", ""},
      {"NOSUCH\\*.LOG", ""},
      {"NOSUCH\\", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(find(c.name), c.found) << c.name;
  }
}

TEST_F(NamesTest, FindWithoutANameSearchesTheWholeDirectory) {
  system_.workingDir = root_ + "/find";
  EXPECT_EQ(find(""), "B.LOG");
  EXPECT_EQ(find("C:A*"), "a.log");
  find("C:");
  // What the root holds differs between machines, so the directory listed is checked instead of
  // the file found.
  EXPECT_EQ(system_.listed.back(), "/");
  find("\\");
  EXPECT_EQ(system_.listed.back(), "/");
}

TEST_F(NamesTest, FindStopsOnlyForTheNameRules) {
  struct Case {
    std::string name;
    ErrorCode code;
  };
  // A directory that does not exist gives an empty result, but a name that breaks a rule still
  // fails. A missing dot-led part is such a breach only on the way: .NOSUCH as the last part
  // merely finds nothing.
  const Case cases[] = {
      {"D:*.*", ErrorCode::DeviceUnavailable},
      {"FIND\\A|B", ErrorCode::BadFileName},
      {"FIND\\A:B", ErrorCode::BadFileName},
      {".NOSUCH\\A.LOG", ErrorCode::BadFileName},
      {"F*ND\\A.LOG", ErrorCode::BadFileName},
      {"F?ND\\", ErrorCode::BadFileName},
      {"C:\\..\\*", ErrorCode::BadFileName},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(codeOf([&] { find(c.name); }), static_cast<int>(c.code)) << c.name;
  }
}

}  // namespace
}  // namespace tavrik
