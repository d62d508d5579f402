// Writing report lines: the old bytes cut at the first write, whole lines kept after a failed write.
#include "base/files/report_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "base/files/file_table.h"
#include "tests/unit/file_steps.h"
#include "tests/unit/file_test_base.h"

namespace tavrik {
namespace {

using testing::failureOf;
using testing::writeLine;

class ReportWriterTest : public testing::FileTestBase {};

// The old text is longer than the new line, so a report written over it without a cut would still
// show its tail. The last step opens and closes without a line: closeFile alone must empty the
// file.
TEST_F(ReportWriterTest, ReportIsReplacedAtItsFirstFlushOrClose) {
  const std::string old = "old contents that are longer than the new ones\r\n";
  put("OUT.TXT", old);
  FileTable files(system_);
  files.openForWriting("out.txt", 1, Subject::PlainReport);
  EXPECT_EQ(get("OUT.TXT"), old) << "nothing is cut at the open";
  writeLine(files, 1, "new");
  files.closeFile(1);
  EXPECT_EQ(get("OUT.TXT"), "new\r\n");
  files.openForWriting("OUT.TXT", 1, Subject::PlainReport);
  files.closeFile(1);
  EXPECT_EQ(get("OUT.TXT"), "") << "opened and not written: empty";
}

// Unlike closeFile, closeAllFilesQuietly must not cut a file that took no line. Channel 1
// therefore keeps its old text, while the line given to channel 2 must still reach the disk in
// place of the old one.
TEST_F(ReportWriterTest, AFailedRunLeavesAReportItNeverWroteToAsItWas) {
  put("PLAIN.TXT", "yesterday\r\n");
  put("ANSI.ANS", "yesterday\r\n");
  {
    FileTable files(system_);
    files.openForWriting("PLAIN.TXT", 1, Subject::PlainReport);
    files.openForWriting("ANSI.ANS", 2, Subject::AnsiReport);
    writeLine(files, 2, "today");
    files.closeAllFilesQuietly();
  }
  EXPECT_EQ(get("PLAIN.TXT"), "yesterday\r\n") << "never written to";
  EXPECT_EQ(get("ANSI.ANS"), "today\r\n");
}

TEST_F(ReportWriterTest, BytesAreWrittenUnchanged) {
  FileTable files(system_);
  files.openForWriting("OUT.TXT", 1, Subject::PlainReport);
  std::string all;
  // All 256 byte values, among them NUL, CR and LF, which must pass as plain content and neither
  // end the line nor be doubled.
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  ReportWriter& writer = files.writerOf(1);
  char* room = writer.putInLine(writer.beginLine(), all);
  // putInLine returns the place where the next piece of the same line goes, so the two calls make
  // one line of 200256 bytes. That is longer than three blocks of 65536, so the line must carry on
  // over block ends.
  writer.endLine(writer.putInLine(room, std::string(200000, 'z')));
  files.closeFile(1);
  EXPECT_EQ(get("OUT.TXT"), all + std::string(200000, 'z') + "\r\n");
}

// Lines go out in whole blocks that cut through lines; a full disk leaves
// the whole lines that reached it, never a cut one.
TEST_F(ReportWriterTest, FullDiskClosesTheFileAndKeepsTheWholeLinesWritten) {
  const std::string block(64 * 1024 - 2, 'x');  // with its CR LF, exactly one block
  // In the first case the lines take 7 + 100002 bytes: the block already sent ends inside the
  // second line, so only the 7 bytes of the first stay. In the last, "one" takes 5 bytes and the
  // block ends 5 bytes short of the next line's end.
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
    FileTable files(system_);
    files.openForWriting("A.TXT", 1, Subject::PlainReport);
    files.openForWriting("B.TXT", 2, Subject::PlainReport);
    writeLine(files, 1, "kept");
    files.closeFile(1);
    for (const std::string& line : c.lines) writeLine(files, 2, line);
    // Set only after the lines were handed over, so full blocks have already gone out and just the
    // writes from here on fail.
    system_.writeFault = [](int, std::size_t) { return testing::FakeSystem::WriteFault{HostError::NoSpace}; };
    writeLine(files, 2, "more");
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
TEST_F(ReportWriterTest, ADiskTakingAWriteInPartKeepsTheWholeLinesWithinIt) {
  const std::size_t block = 64 * 1024;
  const struct {
    std::size_t lineSize;  // with its CR LF
    std::size_t room;      // bytes the disk takes in all
    std::size_t keptLines;
  } cases[] = {
      {2048, 2047, 0},          {2048, 2048, 1},           {2048, block - 1, 31},
      {2048, block, 32},        {2048, block + 1, 32},     {2048, block + 2048, 33},
      {100, 99, 0},             {100, block, 655},         {100, block + 63, 655},
      {100, block + 64, 656},   {100, block + 199, 657},
      // Lines of a few bytes: a block holds tens of thousands of them.
      {2, 2047, 1023},          {2, block + 1, 32768},     {2, 2 * block + 5, 65538},
      {3, block + 2, 21846},    {3, 2 * block, 43690},
  };
  for (bool inPlace : {false, true}) {
    for (const auto& c : cases) {
      std::vector<std::string> lines;
      std::string all;
      while (all.size() < c.room + 2 * c.lineSize) {
        lines.emplace_back(c.lineSize - 2, static_cast<char>('a' + lines.size() % 26));
        all += lines.back() + "\r\n";
      }
      FileTable files(system_);
      files.openForWriting("A.TXT", 1, Subject::PlainReport);
      system_.writeFault = [room = c.room](int, std::size_t size) mutable {
        const std::size_t taken = std::min(room, size);
        room -= taken;
        return testing::FakeSystem::WriteFault{taken == 0 ? HostError::NoSpace : HostError::None, taken};
      };
      const ErrorCode failure = failureOf([&] {
        ReportWriter& writer = files.writerOf(1);
        for (const std::string& line : lines) {
          if (!inPlace) {
            writeLine(files, 1, line);
            continue;
          }
          char* room = writer.beginLine();
          std::memcpy(room, line.data(), line.size());
          writer.endLine(room + line.size());
        }
        files.closeFile(1);
      });
      system_.writeFault = nullptr;
      EXPECT_EQ(failure, ErrorCode::DiskFull);
      EXPECT_TRUE(get("A.TXT") == all.substr(0, c.keptLines * c.lineSize))
          << (inPlace ? "in place, " : "as text, ") << c.lineSize << " " << c.room;
    }
  }
}

TEST_F(ReportWriterTest, WriteFailuresMapToCodes) {
  std::vector<std::pair<int, ErrorCode>> cases = {
      {ENOSPC, ErrorCode::DiskFull},         {EFBIG, ErrorCode::DiskFull},
      {EROFS, ErrorCode::PermissionDenied},  {EBUSY, ErrorCode::PermissionDenied},
      {EIO, ErrorCode::DeviceIoError},       {EACCES, ErrorCode::PathFileAccessError},
      {EPIPE, ErrorCode::DeviceIoError},
  };
  if (QuotaExceeded > 0) cases.emplace_back(QuotaExceeded, ErrorCode::DiskFull);
  // As the host names them: each errno value through the host's own mapping.
  for (const auto& [error, code] : cases) {
    FileTable files(system_);
    files.openForWriting("A.TXT", 1, Subject::PlainReport);
    // This short line waits in the buffer; the fault set after it is therefore met by closeFile,
    // where the code is checked.
    writeLine(files, 1, "x");
    system_.writeFault = [error = error](int, std::size_t) {
      return testing::FakeSystem::WriteFault{hostErrorOfErrno(error)};
    };
    EXPECT_EQ(failureOf([&] { files.closeFile(1); }), code) << error;
    system_.writeFault = nullptr;
  }
}

TEST_F(ReportWriterTest, DevFullIsReportedAndNotCut) {
#ifdef _WIN32
  // GTEST_SKIP returns from the test, so the rest is compiled on Windows but not run.
  GTEST_SKIP() << "Windows has no /dev/full";
#endif
  FileTable files(system_);
  files.openForWriting("/DEV/FULL", 1, Subject::PlainReport);
  writeLine(files, 1, "x");
  // On Linux each write to this device fails with ENOSPC. The caller must see that error, not one
  // from shortening a device to its whole lines.
  EXPECT_EQ(failureOf([&] { files.closeFile(1); }), ErrorCode::DiskFull);
  files.openForWriting("/dev/null", 1, Subject::PlainReport);
  writeLine(files, 1, "x");
  files.closeFile(1);
}

}  // namespace
}  // namespace tavrik
