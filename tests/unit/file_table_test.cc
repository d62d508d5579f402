// The open-file table: channels, the open policy and the host's failures named as error codes.
#include "base/files/file_table.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "base/errors/interrupts.h"
#include "tests/unit/file_steps.h"
#include "tests/unit/file_test_base.h"
#include "tests/unit/line_cases.h"

namespace tavrik {
namespace {

using testing::FakeSystem;
using testing::failureOf;
using testing::linesOf;
using testing::writeLine;

// The tests mostly create files in lower case and open them in capitals, so the lookup that
// ignores case is exercised along the way.
class FileTableTest : public testing::FileTestBase {};

TEST_F(FileTableTest, ReadsTheLinesOfAFileOnDisk) {
  for (const auto& c : testing::lineCases()) {
    put("in.txt", c.bytes);
    // A new table for each case starts with no channel in use, and the file is closed again before
    // the next case rewrites it.
    FileTable files(system_);
    int channel = files.nextFreeChannel(Subject::Log);
    files.openForReading("IN.TXT", channel, true, Subject::Log);
    EXPECT_EQ(linesOf(files, channel), c.lines) << c.name;
    files.closeFile(channel);
  }
}

// A file is read in a block of the size it has at the open; one that grows
// after it is read to its new end all the same.
TEST_F(FileTableTest, AFileThatGrowsAfterItsOpenIsReadToItsNewEnd) {
  // Seven bytes at the time of the open, so the rest of the file lies well beyond the block chosen
  // for it.
  put("in.txt", "first\r\n");
  FileTable files(system_);
  files.openForReading("IN.TXT", 1, true, Subject::Log);
  std::vector<std::string> lines = {"first"};
  std::string more;
  while (more.size() < 3 * LineDecoder::Block) {
    // Lengths run from 0 to 299 and the letter changes from line to line: the second line is "b",
    // the third "cc". Line breaks thus fall at varying places in the blocks, and a lost or
    // repeated piece is noticed.
    lines.push_back(std::string(lines.size() % 300, 'a' + lines.size() % 26));
    more += lines.back() + "\r\n";
  }
  // Starts with the same bytes as before, so for the open reader the file has merely become
  // longer.
  put("in.txt", "first\r\n" + more);
  EXPECT_EQ(linesOf(files, 1), lines);
  files.closeFile(1);
}

TEST_F(FileTableTest, FileAlreadyOpen) {
  put("log.txt", "x\r\n");
  std::filesystem::create_hard_link(dir_ + "/log.txt", dir_ + "/hard.txt");
  // Different names for one file: other case, a hard link and a path through the current
  // directory. The table has to recognise the file itself, as comparing names would miss the
  // links.
  std::vector<std::string> others = {"LOG.TXT", "log.txt", "HARD.TXT", "./LOG.TXT"};
#ifndef _WIN32  // Windows lets only administrators make symbolic links
  std::filesystem::create_symlink(dir_ + "/log.txt", dir_ + "/link.txt");
  others.push_back("LINK.TXT");
#endif
  FileTable files(system_);
  files.openForReading("LOG.TXT", 1, true, Subject::Log);
  for (const std::string& report : others) {
    // Channel 2 is tried again and again, and the open for reading below still gets it, so a
    // refused open leaves its channel free.
    EXPECT_EQ(failureOf([&] { files.openForWriting(report, 2, Subject::PlainReport); }), ErrorCode::FileAlreadyOpen)
        << report;
  }
  // The refusal must come before the open for writing cuts the file to nothing.
  EXPECT_EQ(get("log.txt"), "x\r\n") << "the log is never emptied";
  files.openForReading("HARD.TXT", 2, true, Subject::Log);  // reading twice is allowed
  files.openForWriting("A.TXT", 3, Subject::PlainReport);
  EXPECT_EQ(failureOf([&] { files.openForWriting("a.txt", 4, Subject::PlainReport); }), ErrorCode::FileAlreadyOpen);
  // Sharing is limited to readers: a file being written cannot be opened for reading either.
  EXPECT_EQ(failureOf([&] { files.openForReading("A.TXT", 4, true, Subject::Log); }), ErrorCode::FileAlreadyOpen);
  EXPECT_EQ(failureOf([&] { files.openForWriting("B.TXT", 3, Subject::PlainReport); }), ErrorCode::FileAlreadyOpen)
      << "a channel in use";
}

// The lowest free number is handed out, so channel 1 is offered again once it is closed, even
// while 2 is still in use. Using a channel in the wrong direction and using one that is not open
// give different codes.
TEST_F(FileTableTest, ModesAndChannels) {
  put("in.txt", "a\r\n");
  FileTable files(system_);
  EXPECT_EQ(files.nextFreeChannel(Subject::Log), 1);
  files.openForReading("IN.TXT", 1, false, Subject::Log);
  files.openForWriting("OUT.TXT", 2, Subject::PlainReport);
  EXPECT_EQ(files.nextFreeChannel(Subject::Log), 3);
  EXPECT_EQ(failureOf([&] { files.readerOf(2); }), ErrorCode::BadFileMode);
  EXPECT_EQ(failureOf([&] { files.writerOf(1); }), ErrorCode::BadFileMode);
  EXPECT_EQ(failureOf([&] { files.readerOf(3); }), ErrorCode::BadFileNameOrNumber);
  EXPECT_EQ(linesOf(files, 1), std::vector<std::string>{"a"});
  EXPECT_EQ(failureOf([&] { files.openForReading("", 3, true, Subject::Log); }), ErrorCode::BadFileNameOrNumber);
  EXPECT_EQ(failureOf([&] { files.openForWriting("", 3, Subject::PlainReport); }), ErrorCode::BadFileNameOrNumber);
  // Closing a channel that is not open does nothing and raises no error.
  files.closeFile(0);
  files.closeFile(9);
  files.closeFile(1);
  EXPECT_EQ(files.nextFreeChannel(Subject::Log), 1);
}

// Every attempt uses channel 1. If a failed open kept the channel, the next one would report
// FileAlreadyOpen instead of the code expected.
TEST_F(FileTableTest, OpenFailuresMapToCodes) {
  std::filesystem::create_directory(dir_ + "/sub");
  put("plain", "x");
  FileTable files(system_);
  EXPECT_EQ(failureOf([&] { files.openForReading("ABSENT.LOG", 1, true, Subject::Log); }), ErrorCode::FileNotFound);
  EXPECT_EQ(failureOf([&] { files.openForReading("NOWHERE\\A.LOG", 1, true, Subject::Log); }), ErrorCode::PathNotFound);
  // "plain" exists but is a file, so it cannot be a step on the way; that counts as a missing
  // path, not as a missing file.
  EXPECT_EQ(failureOf([&] { files.openForReading("PLAIN\\A.LOG", 1, true, Subject::Log); }), ErrorCode::PathNotFound);
  EXPECT_EQ(failureOf([&] { files.openForReading("SUB", 1, true, Subject::Log); }), ErrorCode::PathFileAccessError);
  EXPECT_EQ(failureOf([&] { files.openForWriting("SUB", 1, Subject::PlainReport); }), ErrorCode::PathFileAccessError);
  EXPECT_EQ(failureOf([&] { files.openForWriting("NOWHERE/A.TXT", 1, Subject::PlainReport); }), ErrorCode::PathNotFound);
  EXPECT_EQ(failureOf([&] { files.openForWriting("A*.TXT", 1, Subject::PlainReport); }), ErrorCode::BadFileName);

  // One failure of the host with the codes it becomes. There are two because the direction
  // matters: ReadOnly, for instance, reads as FileNotFound but writes as PermissionDenied.
  struct Injected {
    HostError error;
    ErrorCode reading;
    ErrorCode writing;
  };
  const Injected injected[] = {
      {HostError::TooManyFiles, ErrorCode::TooManyFiles, ErrorCode::TooManyFiles},
      {HostError::AccessDenied, ErrorCode::PathFileAccessError, ErrorCode::PathFileAccessError},
      {HostError::ReadOnly, ErrorCode::FileNotFound, ErrorCode::PermissionDenied},
      {HostError::NoSpace, ErrorCode::FileNotFound, ErrorCode::TooManyFiles},
      {HostError::IoError, ErrorCode::DeviceIoError, ErrorCode::DeviceIoError},
      {HostError::Locked, ErrorCode::PermissionDenied, ErrorCode::PermissionDenied},
      {HostError::SymbolicLink, ErrorCode::PathFileAccessError, ErrorCode::PathFileAccessError},
  };
  for (const auto& i : injected) {
    // The fake host leaves directory opens alone, so the walk to the file succeeds and the error
    // strikes at the file itself.
    system_.openFault = [&](const std::string&) { return i.error; };
    EXPECT_EQ(failureOf([&] { files.openForReading("PLAIN", 1, true, Subject::Log); }), i.reading)
        << static_cast<int>(i.error);
    EXPECT_EQ(failureOf([&] { files.openForWriting("NEW.TXT", 1, Subject::PlainReport); }), i.writing)
        << static_cast<int>(i.error);
  }
}

TEST_F(FileTableTest, PermissionRefusedOnTheRealDisk) {
  // Root passes every permission check, so the check runs in a child that
  // gives up root for the unprivileged user "nobody".
#ifdef _WIN32
  GTEST_SKIP() << "Windows has no POSIX permission bits and no user to switch to";
#else
  put("locked", "x");
  // The other user must still be able to list and enter the directory; otherwise the failure would
  // come from the directory and not from the file.
  std::filesystem::permissions(dir_, std::filesystem::perms::owner_all |
                                         std::filesystem::perms::others_read |
                                         std::filesystem::perms::others_exec);
  // Without any permission bits even the owner is refused, so the test also holds when it is not
  // started as root.
  std::filesystem::permissions(dir_ + "/locked", std::filesystem::perms::none);
  // The exit code carries the result out of the child: 0 when both opens gave the expected code, 1
  // when one did not, 3 when root could not be given up.
  EXPECT_EXIT(
      {
        if (geteuid() == 0 && setuid(65534) != 0) _exit(3);
        FileTable files(system_);
        bool reading = failureOf([&] { files.openForReading("LOCKED", 1, true, Subject::Log); }) ==
                       ErrorCode::PathFileAccessError;
        bool writing = failureOf([&] { files.openForWriting("LOCKED", 1, Subject::PlainReport); }) ==
                       ErrorCode::PathFileAccessError;
        _exit(reading && writing ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
#endif
}

TEST_F(FileTableTest, BreakKeyStopsAtTheNextFileStep) {
  put("in.txt", "a\r\nb\r\n");
  FileTable files(system_);
  files.openForReading("IN.TXT", 1, true, Subject::Log);
  DecodedLine line;
  ASSERT_TRUE(files.readerOf(1).next(line));
  // Sets what a signal handler would set, so no real signal is needed. Asking for the reader is
  // enough to raise the break, before a further line is read.
  pendingSignal = SIGINT;
  EXPECT_THROW(files.readerOf(1), BreakRequest);
  pendingSignal = SIGTERM;
  EXPECT_THROW(files.closeFile(1), TerminationRequest);
  files.openForWriting("OUT.TXT", 2, Subject::PlainReport);
  pendingSignal = SIGINT;
  // The break may come from writerOf or from beginLine; either way no line is begun.
  EXPECT_THROW(files.writerOf(2).beginLine(), BreakRequest);
}

TEST_F(FileTableTest, AnInterruptedOpenIsTriedAgainUnlessTheSignalIsOurs) {
  put("in.txt", "a\r\n");
  for (bool reading : {true, false}) {
    FileTable files(system_);
    auto open = [&](int channel) {
      if (reading) {
        files.openForReading("IN.TXT", channel, true, Subject::Log);
      } else {
        files.openForWriting("OUT" + std::to_string(channel) + ".TXT", channel, Subject::PlainReport);
      }
    };
    int interruptions = 0;
    // Fails the first two opens and lets the third through, which makes three calls in all. Opens
    // of directories on the way are not counted.
    system_.openFault = [&](const std::string&) {
      return interruptions++ < 2 ? HostError::Interrupted : HostError::None;
    };
    open(1);
    EXPECT_EQ(interruptions, 3) << "reading " << reading;
    // Interrupts every time, so a table that retried without looking at pendingSignal would never
    // return.
    system_.openFault = [](const std::string&) {
      pendingSignal = SIGTERM;  // as if it came while the open waited
      return HostError::Interrupted;
    };
    EXPECT_THROW(open(2), TerminationRequest) << "reading " << reading;
    system_.openFault = nullptr;
  }
}

/// A host that cannot tell pipes apart, as another host does: every open
/// descriptor looks like one, standard output included.
class UnidentifiedDescriptors : public FakeSystem {
 public:
  HostError statDescriptor(int fd, FileInfo* info) override {
    HostError result = FakeSystem::statDescriptor(fd, info);
    // Blanks the result after a successful call, so any two descriptors seem to have the same
    // identity.
    if (result == HostError::None) *info = FileInfo{};
    return result;
  }
};

// If blank identities were compared like real ones, the new report would pass for standard output
// and be refused as already open.
TEST_F(FileTableTest, AStandardStreamWithNoIdentityIsNoReportsFile) {
  UnidentifiedDescriptors system;
  FileTable files(system);
  files.openForWriting("OUT.TXT", 1, Subject::PlainReport);
  writeLine(files, 1, "row");
  files.closeFile(1);
  EXPECT_EQ(get("OUT.TXT"), "row\r\n");
}

/// A host on which every symbolic link belongs to a stranger: neither the
/// user nor the owner of any directory.
class StrangersLinks : public FakeSystem {
 public:
  // Changes the owner of links and leaves other files as they are. The function below does the
  // same, so a link looks foreign whichever way it is examined.
  HostError statAt(int directory, const std::string& name, bool followLink,
                   FileInfo* info) override {
    HostError result = FakeSystem::statAt(directory, name, followLink, info);
    if (result == HostError::None && info->symbolicLink) info->owner = userId() + 1;
    return result;
  }
  HostError lookAt(int directory, const std::string& name, FileInfo* info,
                   std::string* linkText) override {
    HostError result = FakeSystem::lookAt(directory, name, info, linkText);
    if (result == HostError::None && info->symbolicLink) info->owner = userId() + 1;
    return result;
  }
};

TEST_F(FileTableTest, ALinkPlantedBetweenTheLookAndTheCreateIsNotFollowed) {
#ifdef _WIN32
  GTEST_SKIP() << "plants a symbolic link, which only administrators may make on Windows";
#endif
  // Writable for everyone with the sticky bit set, as shared temporary directories are: a place
  // where others can put links.
  ASSERT_EQ(chmod(dir_.c_str(), 01777), 0);
  put("victim.txt", "kept");
  StrangersLinks system;
  int opens = 0;
  system.openFault = [&](const std::string& name) {
    // Runs after the table has looked and found no such name, just before the real open. Planting
    // happens once, since creating the link a second time would throw.
    if (opens++ == 0) std::filesystem::create_symlink(dir_ + "/victim.txt", dir_ + "/" + name);
    return HostError::None;
  };
  FileTable files(system);
  EXPECT_EQ(failureOf([&] { files.openForWriting("REPORT.TXT", 1, Subject::PlainReport); }),
            ErrorCode::PathFileAccessError);
  // A followed link would have emptied this file at the open, before a single line was written.
  EXPECT_EQ(get("victim.txt"), "kept");
  EXPECT_TRUE(std::filesystem::is_symlink(dir_ + "/REPORT.TXT")) << "the planted link was met";
}

TEST_F(FileTableTest, AFileSwappedInBeforeTheOpenIsLeftAlone) {
  put("REPORT.TXT", "old");
  put("other.txt", "other");
  system_.openFault = [&](const std::string& name) {
    // Puts a different file under the name the table has already examined. The open itself
    // succeeds, so the swap can be noticed only by comparing the opened file with the one seen
    // before.
    std::filesystem::rename(dir_ + "/other.txt", dir_ + "/" + name);
    return HostError::None;
  };
  FileTable files(system_);
  EXPECT_EQ(failureOf([&] { files.openForWriting("REPORT.TXT", 1, Subject::PlainReport); }),
            ErrorCode::PathFileAccessError);
  // The contents survive because the file is not cut until it is known to be the expected one.
  EXPECT_EQ(get("REPORT.TXT"), "other") << "neither cut nor written";
}

}  // namespace
}  // namespace tavrik
