// The in-memory host as the file layer sees it: it must fail where the real
// host fails, or the fuzzers would explore paths that no real run takes.
#include "tests/unit/memory_system.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/files/file_table.h"
#include "tests/unit/file_steps.h"

namespace tavrik::testing {
namespace {

// The tree holds names in both cases, so a match must bridge upper-case requests and stored
// spellings. The working directory is /bbs, which lets the tests use bare names.
class MemorySystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host_.addFile("/bbs/host.log", "one\r\ntwo\r\n");
    host_.addFile("/bbs/Plain.txt", "old bytes");
    host_.addDirectory("/bbs/logs");
    host_.changeDirectory("/bbs");
  }
  // Runs step on a fresh table, so file numbers taken by one case are free in the next. After
  // ADD_FAILURE, Overflow only gives the caller a value; no case here expects it.
  ErrorCode failureOf(const std::function<void(FileTable&)>& step) {
    FileTable files(host_);
    try {
      step(files);
    } catch (const RunError& error) {
      return error.code;
    }
    ADD_FAILURE() << "no failure";
    return ErrorCode::Overflow;
  }

  MemorySystem host_;
};

TEST_F(MemorySystemTest, NamesAreFoundIgnoringCaseAndNewFilesAreUpperCased) {
  FileTable files(host_);
  files.openForReading("C:\\BBS\\LOGS\\..\\HOST.LOG", 1, true, Subject::Log);
  DecodedLine line;
  ASSERT_TRUE(files.readerOf(1).next(line));
  EXPECT_EQ(line.text, "one");
  // PLAIN.TXT matches the existing Plain.txt, which keeps its stored spelling and loses its old
  // bytes. No entry matches fresh.ans, so that name is created as FRESH.ANS.
  files.openForWriting("PLAIN.TXT", 2, Subject::PlainReport);
  writeLine(files, 2, "new");
  files.openForWriting("logs/fresh.ans", 3, Subject::PlainReport);
  // The bytes are looked at after the close, so the test does not depend on when writes reach the
  // host. File 3 got no line and must still exist, empty.
  files.closeAllFiles();
  ASSERT_NE(host_.fileBytes("/bbs/Plain.txt"), nullptr);
  EXPECT_EQ(*host_.fileBytes("/bbs/Plain.txt"), "new\r\n");
  ASSERT_NE(host_.fileBytes("/bbs/logs/FRESH.ANS"), nullptr);
  EXPECT_EQ(*host_.fileBytes("/bbs/logs/FRESH.ANS"), "");
}

TEST_F(MemorySystemTest, OpenFailuresGiveTheCodesOfTheRealHost) {
  struct Case {
    const char* name;
    std::function<void(FileTable&)> step;
    ErrorCode code;
  };
  const Case cases[] = {
      {"no such file", [](FileTable& f) { f.openForReading("NONE.LOG", 1, true, Subject::Log); },
       ErrorCode::FileNotFound},
      {"no such directory", [](FileTable& f) { f.openForReading("NOWHERE\\HOST.LOG", 1, true, Subject::Log); },
       ErrorCode::PathNotFound},
      {"a directory as the log", [](FileTable& f) { f.openForReading("LOGS", 1, true, Subject::Log); },
       ErrorCode::PathFileAccessError},
      {"a file on the way", [](FileTable& f) { f.openForWriting("HOST.LOG\\X.TXT", 1, Subject::PlainReport); },
       ErrorCode::PathNotFound},
      {"a directory as a report", [](FileTable& f) { f.openForWriting("LOGS", 1, Subject::PlainReport); },
       ErrorCode::PathFileAccessError},
      {"the log as a report, spelt otherwise",
       [](FileTable& f) {
         f.openForReading("HOST.LOG", 1, true, Subject::Log);
         // The number differs from the first open's, so the clash can come only from the file,
         // reached here by another spelling.
         f.openForWriting("..\\BBS\\HOST.LOG", 2, Subject::PlainReport);
       },
       ErrorCode::FileAlreadyOpen},
  };
  for (const Case& c : cases) EXPECT_EQ(failureOf(c.step), c.code) << c.name;
}

TEST_F(MemorySystemTest, ShortReadsGiveTheSameLines) {
  using namespace std::string_literals;
  // CR LF, CR and LF each end a line, so the LF and CR after ccc give an empty one. The NUL in ddd
  // is dropped, and byte 1A ends the input before "after". The s suffix keeps the NUL in the
  // string, and the split literal stops the escape from taking the a and f as hex digits.
  host_.addFile("/bbs/mixed.log", "a\r\nbb\rccc\n\rdd\0d\r\x1a" "after"s);
  for (std::size_t limit : {0, 1, 2, 3, 7}) {
    // With a limit of 1 or 2 the first CR and its LF come from different reads, yet must end one
    // line.
    host_.readLimit = limit;
    FileTable files(host_);
    files.openForReading("MIXED.LOG", 1, true, Subject::Log);
    EXPECT_EQ(linesOf(files, 1), (std::vector<std::string>{"a", "bb", "ccc", "", "ddd"})) << limit;
  }
}

}  // namespace
}  // namespace tavrik::testing
