// Reading a generated log line by line, and writing report lines.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "base/files/file_table.h"
#include "base/files/line_decoder.h"
#include "base/files/report_writer.h"
#include "base/host/posix/system_posix.h"
#include "bench/log_generator.h"

namespace tavrik {
namespace {

constexpr std::size_t LogLines = 200'000;

/// A generated log of LogLines lines in the temporary directory, written once.
const std::string& logPath() {
  // The initialiser of a static local runs once in a process, so later calls reuse the file; a new
  // process writes it afresh, since "wb" cuts it to length 0.
  static const std::string path = [] {
    std::string name = "/tmp/tavrik_line_files_bench.log";
    std::FILE* out = std::fopen(name.c_str(), "wb");
    LogGenerator generator;
    for (std::size_t i = 0; i < LogLines && out != nullptr; ++i) {
      const std::string& line = generator.nextLine();
      std::fwrite(line.data(), 1, line.size(), out);
      std::fwrite("\r\n", 1, 2, out);
    }
    if (out != nullptr) std::fclose(out);
    return name;
  }();
  return path;
}

void BM_ReadLines(benchmark::State& state) {
  PosixSystem system;
  std::size_t bytes = 0;
  for (auto _ : state) {
    // The table is made anew in each round, so opening and closing the log are timed along with
    // the reading.
    FileTable files(system);
    files.openForReading(logPath(), 1, true, Subject::Log);
    LineDecoder& lines = files.readerOf(1);
    // The 2 stands for the CR LF that logPath wrote after each line.
    for (DecodedLine line; lines.next(line);) bytes += line.text.size() + 2;
    files.closeFile(1);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * LogLines));
  // bytes already adds up over all rounds, unlike the line count above, which has to be multiplied
  // by the iterations.
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}
BENCHMARK(BM_ReadLines)->Unit(benchmark::kMillisecond);

/// A device that takes every byte written to it and keeps none.
class DiscardingSystem : public PosixSystem {
 public:
  HostError write(int, const char*, std::size_t size, std::size_t* count) override {
    *count = size;
    return HostError::None;
  }
};

void BM_WriteLines(benchmark::State& state) {
  DiscardingSystem system;
  FileTable files(system);
  // Only write is replaced, so the opening still reaches the host; /dev/null lets it succeed
  // without leaving a report behind.
  files.openForWriting("/dev/null", 1, Subject::PlainReport);
  ReportWriter& writer = files.writerOf(1);
  const std::string line(79, 'x');
  // One round is one line: what beginLine returns passes through putInLine to endLine. The file
  // stays open between rounds, so its opening is not timed.
  for (auto _ : state) writer.endLine(writer.putInLine(writer.beginLine(), line));
  // Each line counts 79 bytes and 2 for its line end, 81 in all.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * (line.size() + 2)));
}
BENCHMARK(BM_WriteLines);

}  // namespace
}  // namespace tavrik

BENCHMARK_MAIN();
