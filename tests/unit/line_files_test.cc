// Reading and writing line files, and the failures of the host mapped to error codes.
#include "base/line_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "base/interrupts.h"
#include "tests/unit/fake_system.h"
#include "tests/unit/memory_system.h"
#include "tests/temporary_directory.h"

namespace tavrik {
namespace {

using testing::FakeSystem;

/// How lines are read: atEnd before every readLine, with a LineReader, or the two by turns.
enum class Reading { ReadLine, Reader, ByTurns };
constexpr Reading Readings[] = {Reading::ReadLine, Reading::Reader, Reading::ByTurns};

const char* nameOf(Reading reading) {
  switch (reading) {
    case Reading::ReadLine: return "readLine";
    case Reading::Reader: return "reader";
    case Reading::ByTurns: return "by turns";
  }
  return "";
}

// The reader is made once, before the first line, and then shares the channel with atEnd and
// readLine. ByTurns therefore works only if both ways move one common position: a line taken by
// one must be gone for the other.
std::vector<std::string> linesOf(LineFiles& files, int channel, Reading reading) {
  LineReader reader = files.readerOf(channel);
  std::vector<std::string> lines;
  for (std::string_view line;;) {
    // By turns, the count of lines so far decides: with 0 lines the first goes through atEnd and
    // readLine, with 1 the second goes through the reader, and so on.
    const bool byReader =
        reading == Reading::Reader || (reading == Reading::ByTurns && lines.size() % 2 == 1);
    // next tells the end and fetches the line in one call, while readLine past the end is an
    // error, so atEnd has to be asked first.
    if (byReader ? !reader.next(line) : files.atEnd(channel)) break;
    lines.emplace_back(byReader ? line : files.readLine(channel));
  }
  return lines;
}

class LineFilesTest : public ::testing::Test {
 protected:
  // A fatal failure here keeps the test body from running, so no test works with an empty dir_.
  void SetUp() override {
    // Names are matched part by part from the root; a relative name avoids case twins there.
    dir_ = workingDirectory_.enter("tavrik-lf-");
    ASSERT_FALSE(dir_.empty());
  }
  // Binary mode keeps the CR and LF bytes as given on every host. The stream is a temporary, so
  // the bytes are flushed and the file closed before put returns.
  void put(const std::string& name, const std::string& bytes) {
    std::ofstream(dir_ + "/" + name, std::ios::binary) << bytes;
  }
  // A file that cannot be opened gives the same empty string as an empty file.
  std::string get(const std::string& name) {
    std::ifstream in(dir_ + "/" + name, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
  }
  // The file is made as in.txt and opened as IN.TXT, so each call also needs the name matched
  // without regard to case.
  std::vector<std::string> readAll(const std::string& bytes, Reading reading) {
    put("in.txt", bytes);
    LineFiles files(system_);
    int channel = files.nextFreeChannel(Subject::Log);
    files.openForReading("IN.TXT", channel, true, Subject::Log);
    std::vector<std::string> lines = linesOf(files, channel, reading);
    files.closeFile(channel);
    return lines;
  }
  // Runs the step and gives the code of the RunError it throws. A step that throws nothing is
  // recorded as a failure and yields Overflow, a code that no test here expects, so the caller's
  // comparison fails too.
  ErrorCode failureOf(const std::function<void()>& step) {
    try {
      step();
    } catch (const RunError& error) {
      return error.code;
    }
    ADD_FAILURE() << "no failure";
    return ErrorCode::Overflow;
  }

  testing::TemporaryWorkingDirectory workingDirectory_;
  // Its hooks stand in for the disk: a negative errno makes the call fail, 0 lets it through, and
  // a positive result of writeFault is the number of bytes taken. A hook stays set for every
  // LineFiles of the test until it is cleared or replaced.
  FakeSystem system_;
  std::string dir_;
};

// The bytes are a std::string because some cases hold NUL.
struct LineCase {
  const char* name;
  std::string bytes;
  std::vector<std::string> lines;
};

// A CR ends a line and swallows an LF right after it. Any other LF is data, and so is a CR right
// after such an LF: in "a\n\r\rb" the first CR stays and the second ends the line "a\n\r". A NUL
// adds no byte and does not part an LF from its CR, yet after a line end it is enough to begin an
// empty line. Ctrl-Z ends the file, and what follows it is never seen.
std::vector<LineCase> lineCases() {
  using namespace std::string_literals;
  // The s suffix keeps bytes after a NUL, where a plain literal would stop. Literals are split
  // after \x1A and \x1b because a hex escape would take a following a, b or c as another digit.
  return {
      {"crlf", "a\r\nb\r\n", {"a", "b"}},
      {"bare cr", "a\rb\r", {"a", "b"}},
      {"bare lf stays in the line", "a\nb\nc", {"a\nb\nc"}},
      {"lf cr stays in the line", "a\n\rb\r\n", {"a\n\rb"}},
      {"lf cr cr ends at the second cr", "a\n\r\rb", {"a\n\r", "b"}},
      {"cr cr lf", "a\r\r\nb", {"a", "", "b"}},
      {"nul vanishes", "a\0b\r\n"s, {"ab"}},
      {"nul between lf and cr keeps the cr", "a\n\0\rb"s, {"a\n\rb"}},
      {"ctrl-z ends the file", "a\r\nb\x1A" "c\r\n", {"a", "b"}},
      {"ctrl-z right after cr", "a\r\x1A" "b", {"a"}},
      {"ctrl-z first", "\x1A" "a\r\n", {}},
      {"last line without an end", "a\r\nb", {"a", "b"}},
      {"empty file", "", {}},
      {"tab esc and high bytes stay", "\t\x1b\xB3\xFE\r\n", {"\t\x1b\xB3\xFE"}},
      {"cr then nul begins a line", "a\r\0"s, {"a", ""}},
      {"controls that end nothing before cr lf",
       "a\tb\x1b" "c\x01\x1f" + std::string(20, 'd') + "\t\r\ne\r\n",
       {"a\tb\x1b" "c\x01\x1f" + std::string(20, 'd') + "\t", "e"}},
      {"short lines", "\r\na\r\nbc\r\n\r\n", {"", "a", "bc", ""}},
      {"lf cr lf stays in the line", "a\n\r\nb\r\n", {"a\n\r\nb"}},
      {"cr lf cr", "a\r\n\r", {"a", ""}},
  };
}

TEST_F(LineFilesTest, LineEnds) {
  for (const auto& c : lineCases()) {
    for (Reading reading : Readings) {
      EXPECT_EQ(readAll(c.bytes, reading), c.lines) << c.name << ", " << nameOf(reading);
    }
  }
}

TEST(LineFilesInMemoryTest, ABlockMayEndAnywhereInALine) {
  for (const auto& c : lineCases()) {
    // Every block size up to the whole file puts a block end at each place in turn. For
    // "a\r\nb\r\n" a limit of 2 gives "a\r", "\nb", "\r\n", so the CR must be remembered until the
    // next block shows its LF. The empty file gets no round here; LineEnds covers it.
    for (std::size_t limit = 1; limit <= c.bytes.size(); ++limit) {
      for (Reading reading : Readings) {
        testing::MemorySystem host;
        host.readLimit = limit;
        host.addFile("/in.log", c.bytes);
        LineFiles files(host);
        files.openForReading("IN.LOG", 1, true, Subject::Log);
        EXPECT_EQ(linesOf(files, 1, reading), c.lines) << c.name << ", blocks of " << limit << ", "
                                                      << nameOf(reading);
      }
    }
  }
}

TEST(LineFilesInMemoryTest, TheReaderActsOnASignalAtItsNextLine) {
  testing::MemorySystem host;
  host.addFile("/in.log", "a\r\nb\r\nc\r\n");
  LineFiles files(host);
  files.openForReading("IN.LOG", 1, true, Subject::Log);
  LineReader reader = files.readerOf(1);
  std::string_view line;
  ASSERT_TRUE(reader.next(line));
  pendingSignal = SIGINT;
  EXPECT_THROW(reader.next(line), BreakRequest) << "the next line lies in the block read";
  // The same reader is asked again after the throw, and the kind of signal decides the kind of
  // exception.
  pendingSignal = SIGTERM;
  EXPECT_THROW(reader.next(line), TerminationRequest);
}

TEST_F(LineFilesTest, NothingIsReadAfterTheEndEvenWhenTheFileGrows) {
  put("in.txt", "a\r");
  LineFiles files(system_);
  files.openForReading("IN.TXT", 1, true, Subject::Log);
  // The CR is the last byte, so only the end of the file can settle whether an LF follows. For
  // atEnd to be true below, that end must have been met by the time this call returns, and be
  // remembered although the file has grown since.
  EXPECT_EQ(files.readLine(1), "a");
  std::ofstream(dir_ + "/in.txt", std::ios::binary | std::ios::app) << "\nb\r\n";
  EXPECT_TRUE(files.atEnd(1)) << "the LF that came late must not begin a line";
}

TEST_F(LineFilesTest, LinesAcrossBlocksAndVeryLongLines) {
  std::string longLine(300000, 'x');
  // With no CR before it this LF is data, so it must come back inside the line and not split it.
  longLine[123456] = '\n';
  std::string bytes;
  std::vector<std::string> expected;
  // These lines make 228890 bytes in all, and their lengths vary from 8 to 12 with the CR LF, so
  // line ends fall at shifting places within the blocks.
  for (int i = 0; i < 20000; ++i) {
    expected.push_back("line " + std::to_string(i));
    bytes += expected.back() + "\r\n";
  }
  bytes += longLine + "\r\n" + "tail";
  expected.push_back(longLine);
  expected.push_back("tail");
  for (Reading reading : Readings) EXPECT_EQ(readAll(bytes, reading), expected) << nameOf(reading);
}

TEST_F(LineFilesTest, ReportIsReplacedAtItsFirstFlushOrClose) {
  // Longer than what replaces it, so that writing over the old bytes without cutting the file
  // would leave a tail to be seen.
  const std::string old = "old contents that are longer than the new ones\r\n";
  put("OUT.TXT", old);
  LineFiles files(system_);
  files.openForWriting("out.txt", 1, Subject::PlainReport);
  EXPECT_EQ(get("OUT.TXT"), old) << "nothing is cut at the open";
  files.writeLine(1, "new");
  files.closeFile(1);
  EXPECT_EQ(get("OUT.TXT"), "new\r\n");
  // Closing alone must cut the file, though no byte is waiting to be written.
  files.openForWriting("OUT.TXT", 1, Subject::PlainReport);
  files.closeFile(1);
  EXPECT_EQ(get("OUT.TXT"), "") << "opened and not written: empty";
}

TEST_F(LineFilesTest, BytesAreWrittenUnchanged) {
  LineFiles files(system_);
  files.openForWriting("OUT.TXT", 1, Subject::PlainReport);
  std::string all;
  // CR, LF, NUL and Ctrl-Z are among these bytes. They have a meaning in reading but none in
  // writing, and only writeLine adds a CR LF.
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  files.writeText(1, all);
  files.writeLine(1, std::string(200000, 'z'));
  files.closeFile(1);
  EXPECT_EQ(get("OUT.TXT"), all + std::string(200000, 'z') + "\r\n");
}

TEST_F(LineFilesTest, FileAlreadyOpen) {
  put("log.txt", "x\r\n");
  std::filesystem::create_hard_link(dir_ + "/log.txt", dir_ + "/hard.txt");
  // All of these lead to the one file log.txt, by another case, a second directory entry or a
  // longer path. Comparing names would not find them all; the files themselves have to be
  // compared.
  std::vector<std::string> others = {"LOG.TXT", "log.txt", "HARD.TXT", "./LOG.TXT"};
#ifndef _WIN32  // Windows lets only administrators make symbolic links
  std::filesystem::create_symlink(dir_ + "/log.txt", dir_ + "/link.txt");
  others.push_back("LINK.TXT");
#endif
  LineFiles files(system_);
  files.openForReading("LOG.TXT", 1, true, Subject::Log);
  for (const std::string& report : others) {
    EXPECT_EQ(failureOf([&] { files.openForWriting(report, 2, Subject::PlainReport); }), ErrorCode::FileAlreadyOpen)
        << report;
  }
  EXPECT_EQ(get("log.txt"), "x\r\n") << "the log is never emptied";
  // Channel 2 can be used because the refused opens above did not take it.
  files.openForReading("HARD.TXT", 2, true, Subject::Log);  // reading twice is allowed
  files.openForWriting("A.TXT", 3, Subject::PlainReport);
  EXPECT_EQ(failureOf([&] { files.openForWriting("a.txt", 4, Subject::PlainReport); }), ErrorCode::FileAlreadyOpen);
  EXPECT_EQ(failureOf([&] { files.openForReading("A.TXT", 4, true, Subject::Log); }), ErrorCode::FileAlreadyOpen);
  EXPECT_EQ(failureOf([&] { files.openForWriting("B.TXT", 3, Subject::PlainReport); }), ErrorCode::FileAlreadyOpen)
      << "a channel in use";
}

TEST_F(LineFilesTest, ModesAndChannels) {
  put("in.txt", "a\r\n");
  LineFiles files(system_);
  EXPECT_EQ(files.nextFreeChannel(Subject::Log), 1);
  files.openForReading("IN.TXT", 1, false, Subject::Log);
  files.openForWriting("OUT.TXT", 2, Subject::PlainReport);
  EXPECT_EQ(files.nextFreeChannel(Subject::Log), 3);
  EXPECT_EQ(failureOf([&] { files.atEnd(2); }), ErrorCode::BadFileMode);
  // A channel open for writing answers readLine as if its end were reached, while atEnd and
  // readerOf complain of the mode.
  EXPECT_EQ(failureOf([&] { files.readLine(2); }), ErrorCode::InputPastEndOfFile);
  EXPECT_EQ(failureOf([&] { files.readerOf(2); }), ErrorCode::BadFileMode);
  EXPECT_EQ(failureOf([&] { files.writeLine(1, "x"); }), ErrorCode::BadFileMode);
  EXPECT_EQ(files.readLine(1), "a");
  EXPECT_TRUE(files.atEnd(1));
  EXPECT_EQ(failureOf([&] { files.readLine(1); }), ErrorCode::InputPastEndOfFile);
  EXPECT_EQ(failureOf([&] { files.openForReading("", 3, true, Subject::Log); }), ErrorCode::BadFileNameOrNumber);
  EXPECT_EQ(failureOf([&] { files.openForWriting("", 3, Subject::PlainReport); }), ErrorCode::BadFileNameOrNumber);
  // Closing a channel that is not open does nothing, whatever its number.
  files.closeFile(0);
  files.closeFile(9);
  files.closeFile(1);
  // The lowest free number is given, so 1 comes back although 2 is still open.
  EXPECT_EQ(files.nextFreeChannel(Subject::Log), 1);
}

TEST_F(LineFilesTest, OpenFailuresMapToCodes) {
  std::filesystem::create_directory(dir_ + "/sub");
  put("plain", "x");
  LineFiles files(system_);
  // Every open from here on uses channel 1. A failed open must leave it free, or the next would
  // give FileAlreadyOpen in place of its own code.
  EXPECT_EQ(failureOf([&] { files.openForReading("ABSENT.LOG", 1, true, Subject::Log); }), ErrorCode::FileNotFound);
  EXPECT_EQ(failureOf([&] { files.openForReading("NOWHERE\\A.LOG", 1, true, Subject::Log); }), ErrorCode::PathNotFound);
  // A plain file in the place of a directory counts as a missing path, not as a missing file.
  EXPECT_EQ(failureOf([&] { files.openForReading("PLAIN\\A.LOG", 1, true, Subject::Log); }), ErrorCode::PathNotFound);
  EXPECT_EQ(failureOf([&] { files.openForReading("SUB", 1, true, Subject::Log); }), ErrorCode::PathFileAccessError);
  EXPECT_EQ(failureOf([&] { files.openForWriting("SUB", 1, Subject::PlainReport); }), ErrorCode::PathFileAccessError);
  EXPECT_EQ(failureOf([&] { files.openForWriting("NOWHERE/A.TXT", 1, Subject::PlainReport); }), ErrorCode::PathNotFound);
  EXPECT_EQ(failureOf([&] { files.openForWriting("A*.TXT", 1, Subject::PlainReport); }), ErrorCode::BadFileName);

  // A host error and the code it becomes, which may depend on the direction of the open: EROFS
  // gives FileNotFound for reading but PermissionDenied for writing.
  struct Injected {
    int error;
    ErrorCode reading;
    ErrorCode writing;
  };
  const Injected injected[] = {
      {EMFILE, ErrorCode::TooManyFiles, ErrorCode::TooManyFiles},
      {ENFILE, ErrorCode::TooManyFiles, ErrorCode::TooManyFiles},
      {EACCES, ErrorCode::PathFileAccessError, ErrorCode::PathFileAccessError},
      {EPERM, ErrorCode::PathFileAccessError, ErrorCode::PathFileAccessError},
      {EROFS, ErrorCode::FileNotFound, ErrorCode::PermissionDenied},
      {ENOSPC, ErrorCode::FileNotFound, ErrorCode::TooManyFiles},
      {EIO, ErrorCode::DeviceIoError, ErrorCode::DeviceIoError},
      {EBUSY, ErrorCode::PermissionDenied, ErrorCode::PermissionDenied},
  };
  for (const auto& i : injected) {
    // PLAIN exists, so a FileNotFound below comes from the mapping of the error and not from the
    // search for the name.
    system_.openFault = [&](const std::string&) { return -i.error; };
    EXPECT_EQ(failureOf([&] { files.openForReading("PLAIN", 1, true, Subject::Log); }), i.reading) << i.error;
    EXPECT_EQ(failureOf([&] { files.openForWriting("NEW.TXT", 1, Subject::PlainReport); }), i.writing) << i.error;
  }
}

TEST_F(LineFilesTest, PermissionRefusedOnTheRealDisk) {
  // Root passes every permission check, so the check runs in a child that
  // gives up root for the unprivileged user "nobody".
#ifdef _WIN32
  GTEST_SKIP() << "Windows has no POSIX permission bits and no user to switch to";
#else
  put("locked", "x");
  // Others may list and enter the directory, so the child can still find the name and is refused
  // at the file itself.
  std::filesystem::permissions(dir_, std::filesystem::perms::owner_all |
                                         std::filesystem::perms::others_read |
                                         std::filesystem::perms::others_exec);
  std::filesystem::permissions(dir_ + "/locked", std::filesystem::perms::none);
  // The child tells its result by exit code: 0 for both codes right, 1 for a wrong one, 3 if it
  // could not give up root. Under an ordinary user setuid is skipped, as a file with no permission
  // bits refuses its owner too. _exit ends the child without running the destructors of its copy
  // of the fixture.
  EXPECT_EXIT(
      {
        if (geteuid() == 0 && setuid(65534) != 0) _exit(3);
        LineFiles files(system_);
        bool reading = failureOf([&] { files.openForReading("LOCKED", 1, true, Subject::Log); }) ==
                       ErrorCode::PathFileAccessError;
        bool writing = failureOf([&] { files.openForWriting("LOCKED", 1, Subject::PlainReport); }) ==
                       ErrorCode::PathFileAccessError;
        _exit(reading && writing ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
#endif
}

// Lines go out in whole blocks that cut through lines; a full disk leaves
// the whole lines that reached it, never a cut one.
TEST_F(LineFilesTest, FullDiskClosesTheFileAndKeepsTheWholeLinesWritten) {
  const std::string block(64 * 1024 - 2, 'x');  // with its CR LF, exactly one block
  // In the first case 7 + 100002 bytes are written, of which one block of 65536 reaches the disk
  // before the fault. It ends inside the second line, so the file is cut back to "first\r\n". In
  // the second case the block ends inside the only line begun, and nothing is kept.
  const struct {
    std::vector<std::string> lines;  // before the fault
    std::string kept;
  } cases[] = {
      {{"first", std::string(100000, 'b')}, "first\r\n"},
      {{std::string(70000, 'a'), "second"}, ""},
      {{block, "next"}, block + "\r\n"},
      {{"one", block}, "one\r\n"},
  };
  for (const auto& c : cases) {
    LineFiles files(system_);
    files.openForWriting("A.TXT", 1, Subject::PlainReport);
    files.openForWriting("B.TXT", 2, Subject::PlainReport);
    files.writeLine(1, "kept");
    files.closeFile(1);
    for (const std::string& line : c.lines) files.writeLine(2, line);
    // Set only now, so that the full blocks of the lines above are already on the disk and just
    // the remainder fails. That remainder waits in memory, which is why the error shows at
    // closeFile.
    system_.writeFault = [](int, std::size_t) { return -ENOSPC; };
    files.writeLine(2, "more");
    EXPECT_EQ(failureOf([&] { files.closeFile(2); }), ErrorCode::DiskFull);
    system_.writeFault = nullptr;
    EXPECT_EQ(files.nextFreeChannel(Subject::Log), 1) << "the failing file is closed";
    EXPECT_EQ(get("A.TXT"), "kept\r\n");
    EXPECT_EQ(get("B.TXT"), c.kept) << c.lines.front().size();
  }
}

// A disk that fills up in the middle of a write takes a part of it; the file
// keeps the whole lines within that part, written as text or put in place,
// whether a line ends at a block end or runs over it.
TEST_F(LineFilesTest, ADiskTakingAWriteInPartKeepsTheWholeLinesWithinIt) {
  const std::size_t block = 64 * 1024;
  // keptLines is room divided by lineSize, rounded down. Lines of 2048 end exactly at the block
  // end, 32 to a block. With lines of 100 the block holds 655 and 36 bytes of the next, whose
  // other 64 lie in the second block: room for block + 63 keeps 655 lines, block + 64 keeps 656.
  const struct {
    std::size_t lineSize;  // with its CR LF
    std::size_t room;      // bytes the disk takes in all
    std::size_t keptLines;
  } cases[] = {
      {2048, 2047, 0},          {2048, 2048, 1},           {2048, block - 1, 31},
      {2048, block, 32},        {2048, block + 1, 32},     {2048, block + 2048, 33},
      {100, 99, 0},             {100, block, 655},         {100, block + 63, 655},
      {100, block + 64, 656},   {100, block + 199, 657},
  };
  for (bool inPlace : {false, true}) {
    for (const auto& c : cases) {
      std::vector<std::string> lines;
      std::string all;
      // At least two lines more than the disk takes, so every case runs into the full disk.
      while (all.size() < c.room + 2 * c.lineSize) {
        // Neighbouring lines differ in their letter, so a line lost or repeated shows in the
        // comparison.
        lines.emplace_back(c.lineSize - 2, static_cast<char>('a' + lines.size() % 26));
        all += lines.back() + "\r\n";
      }
      LineFiles files(system_);
      files.openForWriting("A.TXT", 1, Subject::PlainReport);
      // The hook owns its copy of room and counts it down from write to write. With room 65537, a
      // first write of 65536 bytes passes whole and returns 0, the next gets 1 byte and returns 1,
      // and after that each fails with ENOSPC.
      system_.writeFault = [room = c.room](int, std::size_t size) mutable {
        const std::size_t taken = std::min(room, size);
        room -= taken;
        return taken == 0 ? -ENOSPC : taken == size ? 0 : static_cast<int>(taken);
      };
      // The disk may fill at a full block or only at the close, so the loop and closeFile form one
      // step, and the first throw leaves the rest undone.
      const ErrorCode failure = failureOf([&] {
        LineWriter writer = files.writerOf(1);
        for (const std::string& line : lines) {
          if (!inPlace) {
            files.writeLine(1, line);
            continue;
          }
          // beginLine gives the place where the bytes of the line go. endLine is told where they
          // stop and supplies the CR LF itself, so both ways must give the same file.
          char* room = writer.beginLine();
          std::memcpy(room, line.data(), line.size());
          writer.endLine(room + line.size());
        }
        files.closeFile(1);
      });
      system_.writeFault = nullptr;
      EXPECT_EQ(failure, ErrorCode::DiskFull);
      // Compared inside EXPECT_TRUE, so a mismatch does not print some 64 KB of text.
      EXPECT_TRUE(get("A.TXT") == all.substr(0, c.keptLines * c.lineSize))
          << (inPlace ? "in place, " : "as text, ") << c.lineSize << " " << c.room;
    }
  }
}

TEST_F(LineFilesTest, WriteFailuresMapToCodes) {
  std::vector<std::pair<int, ErrorCode>> cases = {
      {ENOSPC, ErrorCode::DiskFull},         {EFBIG, ErrorCode::DiskFull},
      {EROFS, ErrorCode::PermissionDenied},  {EBUSY, ErrorCode::PermissionDenied},
      {EIO, ErrorCode::DeviceIoError},       {EACCES, ErrorCode::PathFileAccessError},
      {EPIPE, ErrorCode::DeviceIoError},
  };
  // Added only as a positive number: the hook returns its negation, and 0 would let the write
  // pass.
  if (QuotaExceeded > 0) cases.emplace_back(QuotaExceeded, ErrorCode::DiskFull);
  for (const auto& [error, code] : cases) {
    LineFiles files(system_);
    files.openForWriting("A.TXT", 1, Subject::PlainReport);
    files.writeLine(1, "x");
    // The copy is named in the capture because a structured binding could not be captured directly
    // before C++20.
    system_.writeFault = [error = error](int, std::size_t) { return -error; };
    EXPECT_EQ(failureOf([&] { files.closeFile(1); }), code) << error;
    system_.writeFault = nullptr;
  }
}

TEST_F(LineFilesTest, DevFullIsReportedAndNotCut) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows has no /dev/full";
#endif
  LineFiles files(system_);
  files.openForWriting("/DEV/FULL", 1, Subject::PlainReport);
  files.writeLine(1, "x");
  // /dev/full can be opened but answers every write with ENOSPC. That error must come through
  // although a device has no contents to cut back to whole lines.
  EXPECT_EQ(failureOf([&] { files.closeFile(1); }), ErrorCode::DiskFull);
  // Channel 1 again, so the failed close must have freed it.
  files.openForWriting("/dev/null", 1, Subject::PlainReport);
  files.writeLine(1, "x");
  files.closeFile(1);
}

TEST_F(LineFilesTest, BreakKeyStopsAtTheNextFileStep) {
  put("in.txt", "a\r\nb\r\n");
  LineFiles files(system_);
  files.openForReading("IN.TXT", 1, true, Subject::Log);
  EXPECT_EQ(files.readLine(1), "a");
  // Line b is still unread, so without the signal neither call below would throw.
  pendingSignal = SIGINT;
  EXPECT_THROW(files.atEnd(1), BreakRequest);
  pendingSignal = SIGTERM;
  EXPECT_THROW(files.readLine(1), TerminationRequest);
}

TEST_F(LineFilesTest, AnInterruptedOpenIsTriedAgainUnlessTheSignalIsOurs) {
  put("in.txt", "a\r\n");
  for (bool reading : {true, false}) {
    LineFiles files(system_);
    auto open = [&](int channel) {
      if (reading) {
        files.openForReading("IN.TXT", channel, true, Subject::Log);
      } else {
        // Each channel gets a file of its own, as a second open of the same report would be
        // refused for that reason alone.
        files.openForWriting("OUT" + std::to_string(channel) + ".TXT", channel, Subject::PlainReport);
      }
    };
    int interruptions = 0;
    // Calls one and two are interrupted and the third passes, which leaves the counter at 3. No
    // signal of ours is pending, so the open must simply be repeated.
    system_.openFault = [&](const std::string&) { return interruptions++ < 2 ? -EINTR : 0; };
    open(1);
    EXPECT_EQ(interruptions, 3) << "reading " << reading;
    // This hook never lets an open through, so a retry that did not look at pendingSignal each
    // time would go on for ever.
    system_.openFault = [](const std::string&) {
      pendingSignal = SIGTERM;  // as if it came while the open waited
      return -EINTR;
    };
    EXPECT_THROW(open(2), TerminationRequest) << "reading " << reading;
    system_.openFault = nullptr;
  }
}

/// A host that cannot tell pipes apart, as another host does: every open
/// descriptor looks like one, standard output included.
class UnidentifiedDescriptors : public FakeSystem {
 public:
  int statDescriptor(int fd, FileInfo* info) override {
    int result = FakeSystem::statDescriptor(fd, info);
    // Cleared only after a successful call, so real errors still reach the caller.
    if (result == 0) *info = FileInfo{};
    return result;
  }
};

TEST_F(LineFilesTest, AStandardStreamWithNoIdentityIsNoReportsFile) {
  UnidentifiedDescriptors system;
  LineFiles files(system);
  // Standard output and the report now give the same blank FileInfo. Taken as an identity, it
  // would make the report look like the standard output's own file.
  files.openForWriting("OUT.TXT", 1, Subject::PlainReport);
  files.writeLine(1, "row");
  files.closeFile(1);
  EXPECT_EQ(get("OUT.TXT"), "row\r\n");
}

/// A host on which every symbolic link belongs to a stranger: neither the
/// user nor the owner of any directory.
class StrangersLinks : public FakeSystem {
 public:
  int statLink(const std::string& path, FileInfo* info) override {
    int result = FakeSystem::statLink(path, info);
    // Only links change hands; plain files and directories keep their real owner.
    if (result == 0 && info->symbolicLink) info->owner = userId() + 1;
    return result;
  }
};

TEST_F(LineFilesTest, ALinkPlantedBetweenTheLookAndTheCreateIsNotFollowed) {
#ifdef _WIN32
  GTEST_SKIP() << "plants a symbolic link, which only administrators may make on Windows";
#endif
  // Anyone may create names in such a directory, and the sticky bit keeps users from removing each
  // other's, as is usual for /tmp.
  ASSERT_EQ(chmod(dir_.c_str(), 01777), 0);
  put("victim.txt", "kept");
  StrangersLinks system;
  int opens = 0;
  system.openFault = [&](const std::string& path) {
    // The hook runs when the name has been looked up and found absent, just before the real open.
    // Only the first call plants the link, since creating it twice would throw.
    if (opens++ == 0) std::filesystem::create_symlink(dir_ + "/victim.txt", path);
    return 0;
  };
  LineFiles files(system);
  EXPECT_EQ(failureOf([&] { files.openForWriting("REPORT.TXT", 1, Subject::PlainReport); }),
            ErrorCode::PathFileAccessError);
  EXPECT_EQ(get("victim.txt"), "kept");
  EXPECT_TRUE(std::filesystem::is_symlink(dir_ + "/REPORT.TXT")) << "the planted link was met";
}

TEST_F(LineFilesTest, AFileSwappedInBeforeTheOpenIsLeftAlone) {
  put("REPORT.TXT", "old");
  put("other.txt", "other");
  // The rename puts another file under the name already looked at, so the file opened is not the
  // one that was found. Returning 0 lets the real open go on and meet it.
  system_.openFault = [&](const std::string& path) {
    std::filesystem::rename(dir_ + "/other.txt", path);
    return 0;
  };
  LineFiles files(system_);
  EXPECT_EQ(failureOf([&] { files.openForWriting("REPORT.TXT", 1, Subject::PlainReport); }),
            ErrorCode::PathFileAccessError);
  EXPECT_EQ(get("REPORT.TXT"), "other") << "neither cut nor written";
}

}  // namespace
}  // namespace tavrik
