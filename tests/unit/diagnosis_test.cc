// The notes for people, on a host whose paths are Windows paths.
#include "app/diagnosis.h"
#include "app/run_notes.h"

#include <gtest/gtest.h>

#include "tests/unit/fake_system.h"

namespace tavrik {
namespace {

/// Drives C: and D:, the working directory D:\BBS, and no file anywhere.
class WindowsPaths : public testing::FakeSystem {
 public:
  // A drive other than C: and D: gets no root. The drive list expected in the DeviceUnavailable
  // note below, "C: is C:\, D: is D:\", matches these two roots.
  std::string driveRoot(char drive) override {
    return drive == 'C' || drive == 'D' ? std::string(1, drive) + ":/" : "";
  }
  char currentDrive() override { return 'D'; }
  HostError workingDirectory(std::string* path) override {
    *path = "D:/BBS";
    return HostError::None;
  }
  // This path must stay the same as the one workingDirectory gives and one that isDirectory
  // accepts, or the host would contradict itself about where it stands.
  HostError openWorkingDirectory(int* fd) override { return adopt("D:/BBS", fd); }
  HostError openRoot(const std::string& root, int* fd) override { return adopt(root, fd); }
  HostError openAt(int directory, const std::string& name, OpenMode mode, bool, bool,
                   int* fd) override {
    // Opening succeeds only for a known directory asked for as a directory. A request in another
    // mode ends in NotFound, even when the name exists.
    std::string path = pathOf(directory, name);
    if (mode != OpenMode::Directory || !isDirectory(path)) return HostError::NotFound;
    return adopt(path, fd);
  }
  HostError statAt(int directory, const std::string& name, bool, FileInfo* info) override {
    if (!isDirectory(pathOf(directory, name))) return HostError::NotFound;
    *info = FileInfo{};
    info->directory = true;
    return HostError::None;
  }
  HostError lookAt(int directory, const std::string& name, FileInfo* info, std::string*) override {
    // There are no links here, so looking at a name is the same as stat, and the last argument is
    // left unwritten.
    return statAt(directory, name, false, info);
  }
  HostError listDirectory(int, std::vector<std::string>*) override { return HostError::NotFound; }
  HostError statDescriptor(int fd, FileInfo* info) override {
    // Numbers below FirstDirectory were not handed out by adopt, so the base class answers for
    // them.
    if (fd < FirstDirectory) return FakeSystem::statDescriptor(fd, info);
    *info = FileInfo{};
    info->directory = true;
    return HostError::None;
  }
  // Closing a directory keeps its entry in directories_, because a descriptor is an index into
  // that list and removing one would shift the later ones.
  HostError close(int fd) override {
    return fd < FirstDirectory ? FakeSystem::close(fd) : HostError::None;
  }

 private:
  static constexpr int FirstDirectory = 1000;
  // The comparison is exact: forward slashes, upper case, and a trailing slash on drive roots
  // only. pathOf has to build its paths in this form.
  static bool isDirectory(const std::string& path) {
    return path == "C:/" || path == "D:/" || path == "D:/BBS";
  }
  // The path is taken unchecked, so callers that need an existing directory test it first. The
  // first call gives 1000, the second 1001.
  HostError adopt(const std::string& path, int* fd) {
    directories_.push_back(path);
    *fd = FirstDirectory + static_cast<int>(directories_.size()) - 1;
    return HostError::None;
  }
  // Joins without doubling the slash: "D:/" and "BBS" give "D:/BBS", while "D:/BBS" and "WWW" give
  // "D:/BBS/WWW", which isDirectory rejects. A descriptor that adopt never gave makes at() throw.
  std::string pathOf(int directory, const std::string& name) const {
    const std::string& path = directories_.at(static_cast<std::size_t>(directory - FirstDirectory));
    if (name == ".") return path;
    return path + (path.back() == '/' ? "" : "/") + name;
  }
  std::vector<std::string> directories_;
};

TEST(Diagnosis, SpeaksOfWindowsPathsInWindowsTerms) {
  WindowsPaths system;
  RunSettings settings;
  settings.logPath = "LPT1";
  settings.outputAsciiPath = "WWW\\R.TXT";
  ConfigurationNotes notes;
  FailureContext context{"MY.CFG", settings, notes};
  auto expectNote = [&](ErrorCode code, Step step, const char* path, const char* note) {
    EXPECT_EQ(explainFailure(system, RunError{code, step, path}, context), note);
  };
  expectNote(ErrorCode::BadFileName, {Subject::Log, Action::Open}, "",
             "LOGPATH=LPT1 in MY.CFG: LPT1 is a printer port, not a file: Windows gives no device "
             "but NUL as a file");
  // The setting is quoted as written, LPT1, while the directory named comes from the path in the
  // error, D:/HOST.LOG.
  expectNote(ErrorCode::FileNotFound, {Subject::Log, Action::Open}, "D:/HOST.LOG",
             "LOGPATH=LPT1 in MY.CFG: no such file in D:\\");
  expectNote(ErrorCode::PathNotFound, {Subject::PlainReport, Action::Open}, "D:/BBS/WWW/R.TXT",
             "OUTPUTASCII=WWW\\R.TXT in MY.CFG: the directory D:\\BBS\\WWW does not exist");
  expectNote(ErrorCode::DeviceUnavailable, {Subject::Configuration, Action::Find}, "",
             "opening the configuration file MY.CFG: there is no such drive (C: is C:\\, "
             "D: is D:\\), and a name without a drive starts at the current directory");
  EXPECT_EQ(explainMissingConfiguration(system, "my.cfg"),
            "no configuration file: looked for MY.CFG in D:\\BBS");
}

TEST(Diagnosis, NamesTheDeviceThatARefusedNameStandsFor) {
  WindowsPaths system;
  RunSettings settings;
  ConfigurationNotes notes;
  FailureContext context{"MY.CFG", settings, notes};
  const std::pair<const char*, const char*> cases[] = {
      {"PRN", "PRN is the printer, not a file"},
      {"C:\\LOGS\\COM1.LOG", "COM1.LOG is a serial port, not a file"},
      {"AUX", "AUX is the first serial port, not a file"},
      {"CON.TXT", "CON.TXT is the console, not a file"},
      {"NUL", "the host refuses the name (too long, or a loop of symbolic links)"},
  };
  // The error carries no path, so the device can only be recognised from the setting's own text.
  RunError refused{ErrorCode::BadFileName, {Subject::AnsiReport, Action::Open}, {}};
  for (const auto& [name, words] : cases) {
    // The context was made before this assignment, so the expected prefix can match only if the
    // context sees the changed settings.
    settings.outputAnsiPath = name;
    std::string note = explainFailure(system, refused, context);
    // The search for the colon starts at " in ", since C:\LOGS\COM1.LOG has a colon of its own
    // that would cut the prefix short. Adding 2 keeps the colon and the blank after it.
    EXPECT_EQ(note.substr(0, note.find(':', note.find(" in ")) + 2),
              "OUTPUTANSI=" + std::string(name) + " in MY.CFG: ");
    EXPECT_NE(note.find(words), std::string::npos) << note;
  }
}

TEST(Diagnosis, TellsHowToGiveACompressedLogOnEachKindOfHost) {
  const std::string gzip = "\x1F\x8B\x08";
  struct Case {
    UncountedLog log;
    std::string note;
  };
  // The rows differ in what the advice can name: a plain file name, names that need shell quoting,
  // a log that is already standard input and so becomes FILE, and a host without a pipe to offer.
  // The last row has only the first of the three gzip bytes, so it gets the sample line instead.
  const Case cases[] = {
      {{"Board.log.gz", "my.cfg", gzip, 2, "/dev/stdin"},
       "no transfer counted in the 2 lines read from BOARD.LOG.GZ; it is compressed with gzip: "
       "give it through a pipe, as in zcat Board.log.gz | tavrik my.cfg, with LOGPATH=/dev/stdin "
       "in my.cfg"},
      {{"it's here.gz", "my cfg", gzip, 1, "/dev/stdin"},
       "no transfer counted in the 1 line read from IT'S HERE.GZ; it is compressed with gzip: "
       "give it through a pipe, as in zcat 'it'\\''s here.gz' | tavrik 'my cfg', with "
       "LOGPATH=/dev/stdin in 'my cfg'"},
      {{"/dev/stdin", "my.cfg", gzip, 1, "/dev/stdin"},
       "no transfer counted in the 1 line read from /DEV/STDIN; it is compressed with gzip: give "
       "it through a pipe, as in zcat FILE | tavrik my.cfg, with LOGPATH=/dev/stdin in my.cfg"},
      {{"C:\\BBS\\HOST.GZ", "MY.CFG", gzip, 1, ""},
       "no transfer counted in the 1 line read from C:\\BBS\\HOST.GZ; it is compressed with gzip: "
       "decompress it and give LOGPATH the file that comes out"},
      {{"a.log", "my.cfg", "\x1F", 1, "/dev/stdin"},
       "no transfer counted in the 1 line read from A.LOG; a transfer is counted from a line such "
       "as \"12:00:09 AB Downloads 350 kilobytes, 1650 cps\""},
  };
  for (const Case& c : cases) EXPECT_EQ(explainNoTransfers(c.log), c.note) << c.log.logPath;
}

TEST(Diagnosis, NamesAUtf16MarkOnly) {
  // The hex escape ends before L, which is not a hex digit, so the mark is followed by a letter as
  // in real text.
  EXPECT_NE(explainUtf16("a.cfg", "\xFF\xFEL\0"), "");
  EXPECT_NE(explainUtf16("a.cfg", "\xFE\xFF"), "");
  // One byte of the mark alone does not count, nor does the UTF-8 mark or plain text.
  for (std::string_view lead : {"\xFF", "\xFE", "\xEF\xBB\xBF", "LOGPATH=", ""}) {
    EXPECT_EQ(explainUtf16("a.cfg", lead), "") << lead;
  }
}

}  // namespace
}  // namespace tavrik
