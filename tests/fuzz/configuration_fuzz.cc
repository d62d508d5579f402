// Fuzzes the configuration reading with the fuzz bytes as the configuration
// file, then opens the log and the reports it names as a run would, so that
// the name rules meet every kind of path.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "app/configuration.h"
#include "app/run_notes.h"
#include "base/files/file_table.h"
#include "base/files/line_decoder.h"
#include "tests/unit/memory_system.h"

namespace {

[[noreturn]] void report(const std::string& what) {
  std::fprintf(stderr, "configuration: %s\n", what.c_str());
  std::abort();
}

/// A path as the configuration keeps it: in the case it was written in, no blank at the end.
void checkValue(std::string_view key, std::string_view value) {
  if (value.ends_with(' ')) report(std::string(key) + " ends in a blank");
}

/// A note shows no byte that a terminal acts on.
void checkNote(std::string_view note) {
  for (char c : note) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) report("a note holds a control byte");
  }
}

/// A few entries for names to find: a case twin, a directory, a file on the way.
void furnish(tavrik::testing::MemorySystem& host) {
  host.addFile("/bbs/host.log", "12:00:00 AB   User: A at 2400 baud\r\n");
  host.addFile("/bbs/HOST.LOG", "");
  host.addFile("/bbs/logs/old.log", "x\r");
  host.addFile("/reports/plain.txt", "old");
  host.addDirectory("/bbs/reports");
  host.changeDirectory("/bbs");
}

/// Opens a named file as the run does; a refusal by the file layer is a fair outcome.
void tryOpen(tavrik::FileTable& files, std::string_view name, bool forWriting) {
  try {
    int channel = files.nextFreeChannel(tavrik::Subject::Log);
    if (forWriting) {
      files.openForWriting(name, channel, tavrik::Subject::PlainReport);
    } else {
      files.openForReading(name, channel, true, tavrik::Subject::Log);
    }
  } catch (const tavrik::RunError&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  tavrik::RunSettings whole;
  tavrik::applyConfigurationLine(bytes, whole);

  tavrik::testing::MemorySystem host;
  furnish(host);
  host.addFile("/bbs/tavrik.cfg", bytes);
  tavrik::RunSettings settings;
  tavrik::ConfigurationNotes notes;
  tavrik::FileTable files(host);
  try {
    int channel = files.nextFreeChannel(tavrik::Subject::Log);
    files.openForReading("TAVRIK.CFG", channel, false, tavrik::Subject::Configuration);
    tavrik::readConfiguration(files.readerOf(channel), settings, &notes);
    files.closeFile(channel);
  } catch (const tavrik::RunError& error) {
    report("run error " + std::to_string(static_cast<int>(error.code)));
  }
  checkValue("LOGPATH", settings.logPath);
  checkValue("OUTPUTASCII", settings.outputAsciiPath);
  checkValue("OUTPUTANSI", settings.outputAnsiPath);
  for (const std::string& note : tavrik::explainRemarks(notes)) checkNote(note);
  tryOpen(files, settings.logPath, false);
  tryOpen(files, settings.outputAsciiPath, true);
  tryOpen(files, settings.outputAnsiPath, true);
  files.closeAllFiles();
  return 0;
}
