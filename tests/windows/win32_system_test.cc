// The Windows host on a real Windows file system: sharing, drives and
// identity; its console control events and keys.
#include <gtest/gtest.h>
#include <windows.h>
#include <winioctl.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "base/files/file_table.h"
#include "base/host/win32/system_win32.h"
#include "base/paths/names.h"
#include "tests/temporary_directory.h"
#include "tests/unit/fake_system.h"
#include "tests/unit/file_steps.h"

namespace tavrik {
namespace {

using testing::failureOf;

/// A handle of another program on path, with its own access and sharing.
class OtherProgram {
 public:
  // The sharing argument is what this handle grants to later opens, so 0 shuts everyone else out.
  // Windows checks both ways: the access asked for here must also be granted by the handles
  // already open on the file. OPEN_ALWAYS creates a missing file, so success alone does not prove
  // that the file was there before.
  OtherProgram(const std::string& path, DWORD access, DWORD sharing)
      : handle_(CreateFileA(path.c_str(), access, sharing, nullptr, OPEN_ALWAYS, 0, nullptr)) {}
  ~OtherProgram() {
    if (opened()) CloseHandle(handle_);
  }
  // A copy would close the same handle a second time.
  OtherProgram(const OtherProgram&) = delete;
  OtherProgram& operator=(const OtherProgram&) = delete;
  bool opened() const { return handle_ != INVALID_HANDLE_VALUE; }

 private:
  HANDLE handle_;
};

// Gives each test a new working directory. Tests set the scene through Win32 calls or streams on
// the absolute paths from at(), then pass mostly bare names to the code under test, which has to
// find them from the current directory.
class Win32SystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = workingDirectory_.enter("tavrik-win32-");
    // An empty name means that no directory was entered. A fatal failure in SetUp keeps the test
    // body from running, so no test writes its files into some other directory.
    ASSERT_FALSE(dir_.empty());
  }
  std::string at(const std::string& name) const { return dir_ + "\\" + name; }
  // Completes a name without opening it, so that a test can look at the resulting path or, through
  // failureOf, at the error code.
  std::string complete(const std::string& name) {
    return completeName(system_, name, {Subject::None, Action::None});
  }

  testing::TemporaryWorkingDirectory workingDirectory_;
  std::string dir_;
  testing::FakeSystem system_;
};

TEST_F(Win32SystemTest, AFileAnotherProgramHoldsUnsharedIsPermissionDenied) {
  std::ofstream(at("HELD.LOG")) << "x\r\n";
  // The stream above was a temporary and is closed by now, so this handle alone causes the
  // refusals. Sharing 0 makes both the read and the write below a sharing violation.
  OtherProgram holder(at("HELD.LOG"), GENERIC_READ, 0);
  ASSERT_TRUE(holder.opened());
  FileTable files(system_);
  EXPECT_EQ(failureOf([&] { files.openForReading("HELD.LOG", 1, true, Subject::Log); }),
            ErrorCode::PermissionDenied);
  // Number 1 can serve again because the open before this one is expected to fail.
  EXPECT_EQ(failureOf([&] { files.openForWriting("HELD.LOG", 1, Subject::PlainReport); }), ErrorCode::PermissionDenied);
}

TEST_F(Win32SystemTest, OthersMayReadAndWriteTheLogAndTheReportsWhileTheyAreOpen) {
  std::ofstream(at("HOST.LOG")) << "x\r\n";
  FileTable files(system_);
  files.openForReading("HOST.LOG", 1, true, Subject::Log);
  files.openForReading("HOST.LOG", 2, false, Subject::Log);
  files.openForWriting("REPORT.TXT", 3, Subject::PlainReport);
  for (const char* name : {"HOST.LOG", "REPORT.TXT"}) {
    // This handle must share reading and writing too: with less, Windows would refuse it because
    // of the access the table already holds, whatever the table itself shares. It closes at the
    // end of each round.
    OtherProgram other(at(name), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE);
    EXPECT_TRUE(other.opened()) << name;
  }
}

TEST_F(Win32SystemTest, TheSameFileUnderAnotherNameIsAlreadyOpen) {
  std::ofstream(at("host.log")) << "x\r\n";
  // A hard link is a second directory entry for the same file. No comparison of the two names can
  // show that they are one, so the check has to rest on the identity of the file.
  ASSERT_TRUE(CreateHardLinkA(at("other.log").c_str(), at("host.log").c_str(), nullptr));
  FileTable files(system_);
  files.openForReading("HOST.LOG", 1, true, Subject::Log);
  // The three names differ from the open one by hard link, by absolute path and by the case of the
  // letters.
  for (const std::string& name : {std::string("OTHER.LOG"), at("HOST.LOG"), at("host.log")}) {
    EXPECT_EQ(failureOf([&] { files.openForWriting(name, 2, Subject::PlainReport); }), ErrorCode::FileAlreadyOpen)
        << name;
  }
}

TEST_F(Win32SystemTest, EveryExistingDriveIsReal) {
  // Bit 0 stands for A:, bit 1 for B: and so on, so C: is 1 << 2, the value 4.
  DWORD drives = GetLogicalDrives();
  ASSERT_NE(drives & 1u << ('C' - 'A'), 0u) << "C: exists on every Windows";
  for (char drive = 'A'; drive <= 'Z'; ++drive) {
    std::string name = std::string(1, drive) + ":\\";
    if (drives & 1u << (drive - 'A')) {
      EXPECT_EQ(complete(name), std::string(1, drive) + ":/") << name;
    } else {
      // A letter whose bit is clear must fail while the name is being completed, before anything
      // is opened.
      EXPECT_EQ(failureOf([&] { complete(name); }), ErrorCode::DeviceUnavailable) << name;
    }
  }
}

TEST_F(Win32SystemTest, NamesCompleteOnTheCurrentDriveAndDirectory) {
  std::filesystem::create_directory(at("Logs"));
  std::ofstream(at("Logs\\host.log")) << "x";
  std::string here;
  ASSERT_EQ(system_.workingDirectory(&here), HostError::None);
  // The first two characters are the drive letter and its colon, which the cases below use to
  // build names on the current drive.
  std::string drive = here.substr(0, 2);
  EXPECT_EQ(here.find('\\'), std::string::npos) << here;
  // Parts that exist take their spelling from the disk, so logs becomes Logs, while a new last
  // part is put in capitals, as in NEW.TXT. A drive without a backslash after it starts from the
  // current directory: logs\..\new.txt there ends directly under it. An empty path marks a name
  // that must be refused, here one that climbs above the root.
  const std::pair<std::string, std::string> cases[] = {
      {"logs\\host.log", here + "/Logs/host.log"},
      {"LOGS/./HOST.LOG", here + "/Logs/host.log"},
      {drive + "logs\\..\\new.txt", here + "/NEW.TXT"},
      {"\\", drive + "/"},
      {drive + "\\..", ""},
  };
  for (const auto& [name, path] : cases) {
    if (path.empty()) {
      EXPECT_EQ(failureOf([&] { complete(name); }), ErrorCode::BadFileName) << name;
    } else {
      EXPECT_EQ(complete(name), path) << name;
    }
  }
}

TEST_F(Win32SystemTest, RefusalsOfTheHostGiveTheirCodes) {
  std::filesystem::create_directory(at("SUB"));
  FileTable files(system_);
  // A missing file in an existing directory and a missing directory on the way have different
  // codes. A share that cannot be reached counts as a missing path, and a directory opened as a
  // file is an access error.
  const std::pair<const char*, ErrorCode> reading[] = {
      {"ABSENT.LOG", ErrorCode::FileNotFound},
      {"NOWHERE\\A.LOG", ErrorCode::PathNotFound},
      {"\\\\SERVER\\SHARE\\A.LOG", ErrorCode::PathNotFound},
      {"SUB", ErrorCode::PathFileAccessError},
  };
  for (const auto& [name, code] : reading) {
    EXPECT_EQ(failureOf([&] { files.openForReading(name, 1, true, Subject::Log); }), code) << name;
  }
  EXPECT_EQ(failureOf([&] { files.openForWriting("SUB", 1, Subject::PlainReport); }), ErrorCode::PathFileAccessError);
  EXPECT_EQ(failureOf([&] { files.openForWriting("NOWHERE\\A.TXT", 1, Subject::PlainReport); }), ErrorCode::PathNotFound);
}

TEST_F(Win32SystemTest, FindSkipsHiddenAndSystemFilesButFindsReadOnlyOnes) {
  for (const char* name : {"A.LOG", "B.LOG", "C.LOG"}) std::ofstream(at(name)) << "x";
  ASSERT_TRUE(SetFileAttributesA(at("A.LOG").c_str(), FILE_ATTRIBUTE_HIDDEN));
  ASSERT_TRUE(SetFileAttributesA(at("B.LOG").c_str(), FILE_ATTRIBUTE_SYSTEM));
  ASSERT_TRUE(SetFileAttributesA(at("C.LOG").c_str(), FILE_ATTRIBUTE_READONLY));
  // All three files match the pattern, so the answer shows that the attributes decided. The next
  // check shows that giving the exact name does not bring a hidden file back: the result is empty.
  EXPECT_EQ(findFile(system_, "*.LOG", {Subject::None, Action::None}), "C.LOG");
  EXPECT_EQ(findFile(system_, "A.LOG", {Subject::None, Action::None}), "");
  // DeleteFile refuses a read-only file, so the attribute is taken off again before the directory
  // is cleared.
  SetFileAttributesA(at("C.LOG").c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST_F(Win32SystemTest, NewReportsAreCreatedInCapitals) {
  FileTable files(system_);
  files.openForWriting("report.txt", 1, Subject::PlainReport);
  testing::writeLine(files, 1, "x");
  files.closeFile(1);
  // The report is the one file made in this new directory, so the first entry is the report. The
  // iterator gives the name as the disk holds it; opening the file by name would prove nothing,
  // since Windows ignores case.
  auto entry = *std::filesystem::directory_iterator(dir_);
  EXPECT_EQ(entry.path().filename().string(), "REPORT.TXT");
}

// Windows drops a name's trailing dots and blanks and takes a short name for
// its long one: so does the walk, for a file that exists and for a new one.
TEST_F(Win32SystemTest, TrailingDotsAndBlanksAndShortNamesAreWhatWindowsMakesOfThem) {
  std::ofstream(at("HOST.LOG")) << "x";
  std::ofstream(at("LongWhatever.log")) << "x";
  std::string here;
  ASSERT_EQ(system_.workingDirectory(&here), HostError::None);
  // HOST.LOG exists and REP2.TXT does not yet, so the endings are tried both on a name found on
  // disk and on a new one.
  std::vector<std::pair<std::string, std::string>> cases = {
      {"HOST.LOG.", here + "/HOST.LOG"},
      {"host.log...", here + "/HOST.LOG"},
      {"HOST.LOG . .", here + "/HOST.LOG"},
      {"REP2.TXT.", here + "/REP2.TXT"},
  };
  char shortPath[MAX_PATH + 1] = {};
  // A volume may keep no short names. The call then fails or hands back the long name, and the
  // case is left out.
  if (GetShortPathNameA(at("LongWhatever.log").c_str(), shortPath, sizeof shortPath) > 0) {
    std::string shortName = std::filesystem::path(shortPath).filename().string();
    if (shortName != "LongWhatever.log") cases.push_back({shortName, here + "/LongWhatever.log"});
  }
  for (const auto& [name, path] : cases) EXPECT_EQ(complete(name), path) << name;
  FileTable files(system_);
  files.openForReading("HOST.LOG.", 1, true, Subject::Log);
  // Both spellings lead to HOST.LOG, which number 1 holds open, so the second is refused as the
  // same file.
  EXPECT_EQ(failureOf([&] { files.openForWriting("HOST.LOG . .", 2, Subject::PlainReport); }),
            ErrorCode::FileAlreadyOpen);
  files.openForWriting("REP2.TXT.", 3, Subject::AnsiReport);
  testing::writeLine(files, 3, "x");
  files.closeAllFiles();
  // Three bytes are the x and a CR LF line end, with nothing after them. The files are closed
  // first so that all output has reached the disk.
  EXPECT_EQ(std::filesystem::file_size(at("REP2.TXT")), 3u);
}

/// Lets a user without the privilege make symbolic links where the host allows it.
constexpr DWORD UnprivilegedLink = 0x2;

/// Makes a symbolic link; false where the host makes none (Wine pretends to).
bool makeLink(const std::string& link, const std::string& target, bool directory) {
  // Windows keeps file links and directory links apart, so the caller has to say which kind the
  // target is.
  DWORD flags = UnprivilegedLink | (directory ? SYMBOLIC_LINK_FLAG_DIRECTORY : 0);
  // A reported success is not enough. GetFileAttributesA looks at the link itself without
  // following it, so it fails only if no entry was made, not if the target is missing.
  return CreateSymbolicLinkA(link.c_str(), target.c_str(), flags) &&
         GetFileAttributesA(link.c_str()) != INVALID_FILE_ATTRIBUTES;
}

/// Makes the directory junction a junction to the directory target.
bool makeJunction(const std::string& junction, const std::string& target) {
  // A junction is an empty directory that carries a reparse point, so the directory has to exist
  // first. If a later step fails, the plain directory stays behind.
  if (!CreateDirectoryA(junction.c_str(), nullptr)) return false;
  // The stored target is an NT path, which needs this prefix and an absolute target; a relative
  // one would lead nowhere.
  std::wstring substitute = L"\\??\\" + std::filesystem::path(target).wstring();
  // The lengths in the reparse data count bytes, not characters, and leave out the closing NUL.
  const WORD length = static_cast<WORD>(substitute.size() * sizeof(wchar_t));
  // Tag, sizes, the substitute and print names' places, then both names ended by NULs.
  std::vector<char> data(16 + length + 2 * sizeof(wchar_t));
  const DWORD tag = IO_REPARSE_TAG_MOUNT_POINT;
  // In order: the bytes after the 8-byte header, a reserved zero, the offset and length of the
  // substitute name, then those of the empty print name. For the target C:\T the substitute has 8
  // characters, so length is 16, the buffer 36 bytes, the first field 28 and the print name's
  // offset 18, just past the first NUL.
  const WORD fields[6] = {static_cast<WORD>(data.size() - 8), 0, 0, length,
                          static_cast<WORD>(length + sizeof(wchar_t)), 0};
  // The tag fills bytes 0 to 3, the six fields bytes 4 to 15, and the name starts at 16. Both NULs
  // are already there, because the vector starts out as zeros.
  std::memcpy(data.data(), &tag, sizeof tag);
  std::memcpy(data.data() + 4, fields, sizeof fields);
  std::memcpy(data.data() + 16, substitute.data(), length);
  // Backup semantics are needed to get a handle on a directory at all, and the reparse flag opens
  // the directory itself instead of a target.
  HANDLE handle = CreateFileA(junction.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  DWORD got = 0;
  bool made = handle != INVALID_HANDLE_VALUE &&
              DeviceIoControl(handle, FSCTL_SET_REPARSE_POINT, data.data(), static_cast<DWORD>(data.size()),
                              nullptr, 0, &got, nullptr);
  // The handle shares nothing, so leaving it open would block the opens that the test makes
  // through the junction.
  if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
  return made;
}

// The walk sees each link as a link and follows it itself; the sysop's own
// links lead where they always did.
TEST_F(Win32SystemTest, ASysopsOwnSymbolicLinksAreFollowedByTheWalk) {
  std::filesystem::create_directory(at("REAL"));
  std::ofstream(at("TARGET.LOG")) << "target\r\n";
  std::ofstream(at("REAL\\IN.LOG")) << "in\r\n";
  // The first two targets are relative and count from the directory that holds the link; the third
  // is absolute. That covers a file link, a link in the middle of a path and a jump to a full
  // path.
  if (!makeLink(at("LINK.LOG"), "TARGET.LOG", false) || !makeLink(at("DIR"), "REAL", true) ||
      !makeLink(at("ABS.LOG"), at("REAL\\IN.LOG"), false)) {
    GTEST_SKIP() << "this host makes no symbolic links (Wine 8 only says it did)";
  }
  FileTable files(system_);
  files.openForReading("LINK.LOG", 1, true, Subject::Log);
  files.openForReading("DIR\\IN.LOG", 2, true, Subject::Log);
  files.openForReading("ABS.LOG", 3, true, Subject::Log);
  EXPECT_EQ(testing::linesOf(files, 1), std::vector<std::string>{"target"});
  EXPECT_EQ(testing::linesOf(files, 2), std::vector<std::string>{"in"});
  EXPECT_EQ(testing::linesOf(files, 3), std::vector<std::string>{"in"});

  // From here the single steps are tried directly on the host, without the table, to see what each
  // one reports about a link.
  Win32System host;
  int root = -1, directory = -1, fd = -1;
  ASSERT_EQ(host.openRoot(dir_, &root), HostError::None);
  FileInfo info;
  ASSERT_EQ(host.statAt(root, "LINK.LOG", false, &info), HostError::None);
  EXPECT_TRUE(info.symbolicLink);
  std::string target;
  ASSERT_EQ(host.readLinkAt(root, "DIR", &target), HostError::None);
  // The target comes back as it was stored, still relative.
  EXPECT_EQ(target, "REAL");
  EXPECT_EQ(host.openAt(root, "DIR", OpenMode::Directory, true, false, &directory), HostError::SymbolicLink);
  EXPECT_EQ(host.openAt(root, "LINK.LOG", OpenMode::Read, true, false, &fd), HostError::SymbolicLink);
  // Only the fifth argument differs from the call before, and it turns the answer from
  // SymbolicLink into AccessDenied. All three opens are expected to fail, so root is the only
  // descriptor to close.
  EXPECT_EQ(host.openAt(root, "LINK.LOG", OpenMode::Read, true, true, &fd), HostError::AccessDenied)
      << "a file that Windows reached through a link is not the entry walked";
  host.close(root);
}

TEST_F(Win32SystemTest, AJunctionIsFollowedByTheWalkToItsAbsoluteTarget) {
  std::filesystem::create_directory(at("REAL"));
  std::ofstream(at("REAL\\IN.LOG")) << "in\r\n";
  if (!makeJunction(at("JUNCTION"), at("REAL"))) GTEST_SKIP() << "this host makes no junctions (Wine 8)";
  FileTable files(system_);
  files.openForReading("JUNCTION\\IN.LOG", 1, true, Subject::Log);
  EXPECT_EQ(testing::linesOf(files, 1), std::vector<std::string>{"in"});
  Win32System host;
  int root = -1;
  ASSERT_EQ(host.openRoot(dir_, &root), HostError::None);
  std::string target;
  ASSERT_EQ(host.readLinkAt(root, "JUNCTION", &target), HostError::None);
  std::string expected = at("REAL");
  std::replace(expected.begin(), expected.end(), '\\', '/');
  EXPECT_EQ(target, expected);
  host.close(root);
}

TEST(WindowsPaths, ALinksTargetBeginsAtItsDriveItsShareOrTheWalksOwnDrive) {
  // The root always ends in a slash, even where the path stops at the share, and the drive letter
  // keeps its case. An empty root means the target is relative; C:LOG is among these, since it
  // names no place from the root of its drive.
  const std::pair<const char*, const char*> cases[] = {
      {"C:/BBS/LOG", "C:/"},
      {"d:/", "d:/"},
      {"//SERVER/SHARE/LOG", "//SERVER/SHARE/"},
      {"//SERVER/SHARE", "//SERVER/SHARE/"},
      {"/BBS/LOG", "/"},
      {"../LOG", ""},
      {"LOG", ""},
      {"C:LOG", ""},
  };
  Win32System host;
  for (const auto& [path, root] : cases) EXPECT_EQ(host.rootOf(path), root) << path;
}

// Wine follows a Unix link without a word, as Windows would a link that
// replaced the entry after the walk looked: the file opened is then another
// entry than the one walked, and is refused. scripts/test-windows makes the
// links, since a Windows program cannot.
TEST(HostLinks, AFileReachedThroughALinkBehindTheWalkIsRefused) {
  const char* links = std::getenv("TAVRIK_HOST_LINKS");
  if (links == nullptr) GTEST_SKIP() << "no host links made for this run (only under Wine)";
  testing::FakeSystem system;
  FileTable files(system);
  const std::string dir = links;
  EXPECT_EQ(failureOf([&] { files.openForWriting(dir + "/LINK.TXT", 1, Subject::PlainReport); }),
            ErrorCode::PathFileAccessError);
  EXPECT_EQ(failureOf([&] { files.openForReading(dir + "/LINK.TXT", 2, true, Subject::Log); }),
            ErrorCode::PathFileAccessError);
  // Opening the target by its own name works, so the refusals above come from the link and not
  // from the directory or the file's rights.
  files.openForReading(dir + "/TARGET.TXT", 3, true, Subject::Log);
  EXPECT_EQ(testing::linesOf(files, 3), std::vector<std::string>{"target"}) << "the file itself is read";
}

TEST(Pipes, AWriteThatMustNotWaitTakesWhatFitsThenNothing) {
  HANDLE reading = nullptr, writing = nullptr;
  // The size is only a suggestion to Windows, so the test fills the pipe until it is refused
  // instead of counting on four blocks of 1024.
  ASSERT_TRUE(CreatePipe(&reading, &writing, nullptr, 4096));
  HANDLE standardOutput = GetStdHandle(STD_OUTPUT_HANDLE);
  // The pipe stands in for standard output only while the Win32System is constructed. The test
  // thus relies on the constructor picking up the handle; a later lookup would write to the real
  // output instead.
  SetStdHandle(STD_OUTPUT_HANDLE, writing);
  std::size_t taken = 0;
  HostError last = HostError::None;
  {
    Win32System system;
    SetStdHandle(STD_OUTPUT_HANDLE, standardOutput);
    const std::string block(1024, 'x');
    // The limit of 1024 blocks, 1 MiB in all, ends the loop even if the pipe never reports that it
    // is full. A block may be taken in part, so put is added rather than the block size.
    for (int i = 0; i < 1024; ++i) {
      std::size_t put = 0;
      last = system.writeStreamWithoutWaiting(1, block.data(), block.size(), &put);
      if (last != HostError::None) break;
      taken += put;
    }
    EXPECT_EQ(last, HostError::WouldBlock) << "a full pipe";
    EXPECT_GT(taken, 0u);
    char buffer[8192];
    DWORD got = 0;
    // ReadFile returns with what the pipe holds and does not wait to fill the buffer.
    ASSERT_TRUE(ReadFile(reading, buffer, sizeof buffer, &got, nullptr));
    std::size_t put = 0;
    EXPECT_EQ(system.writeStreamWithoutWaiting(1, block.data(), block.size(), &put), HostError::None);
    EXPECT_GT(put, 0u) << "room again";
    // Nobody reads any more, so this waiting write must fit or the test would hang. In an emptied
    // pipe of 4096 bytes, the block before and this one need 2048 at most.
    EXPECT_EQ(system.writeStream(1, block.data(), block.size(), &put), HostError::None);
    EXPECT_EQ(put, 1024u) << "writes wait again";
  }
  // The inner block has ended, so system is gone before the handles it wrote to are closed.
  CloseHandle(reading);
  CloseHandle(writing);
}

TEST(ControlEvents, CtrlCAndCtrlBreakAreTheBreakKeyTheOthersEndTheRun) {
  // The mapping is called directly, so no real control event is raised and the test run itself is
  // not interrupted.
  const std::pair<DWORD, int> cases[] = {
      {CTRL_C_EVENT, SIGINT},       {CTRL_BREAK_EVENT, SIGINT},
      {CTRL_CLOSE_EVENT, SIGTERM},  {CTRL_LOGOFF_EVENT, SIGTERM},
      {CTRL_SHUTDOWN_EVENT, SIGTERM},
  };
  for (const auto& [event, signal] : cases) EXPECT_EQ(signalOfControlEvent(event), signal) << event;
}

TEST(ConsoleKeys, ShiftCtrlAltAndTheLockKeysAloneAreNoKey) {
  // For letters and digits the virtual key code equals the ASCII code of the capital or digit. The
  // console reports a key going down and coming up as separate events, so accepting both would
  // count one press twice.
  for (WORD key : {WORD{'A'}, WORD{'1'}, WORD{VK_RETURN}, WORD{VK_ESCAPE}, WORD{VK_SPACE},
                   WORD{VK_F1}, WORD{VK_LEFT}}) {
    EXPECT_TRUE(isKeyPress(true, key)) << key;
    EXPECT_FALSE(isKeyPress(false, key)) << key << " going up";
  }
  // These keys send events of their own when pressed. If they counted, holding Shift to type a
  // capital would already be taken as a key.
  for (WORD key : {VK_SHIFT, VK_CONTROL, VK_MENU, VK_LWIN, VK_RWIN, VK_CAPITAL, VK_NUMLOCK,
                   VK_SCROLL}) {
    EXPECT_FALSE(isKeyPress(true, key)) << key;
  }
}

}  // namespace
}  // namespace tavrik
