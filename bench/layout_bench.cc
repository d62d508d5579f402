// The rows of both reports and the console echo of one transfer.
#include <benchmark/benchmark.h>

#include "base/console/console.h"
#include "base/host/posix/system_posix.h"
#include "report/echo.h"
#include "report/layout.h"

namespace tavrik {
namespace {

// 1650 is about 115 percent of 1440, a tenth of 14400, and " 115" keeps the blank sign place that
// integerToText puts before a number that is not negative.
const TransferView Record{"JOHN DOE", "Zmodem", "14400", "350", "1650", "Down", " 115"};

void putRows(benchmark::State& state, Frame frame) {
  char room[1024];
  for (auto _ : state) {
    // layOut runs inside the loop, so each round times both the layout and the writing of the row.
    benchmark::DoNotOptimize(putRow(room, sizeof room, frame, layOut(Record)));
    // Marks the bytes in room as used, so the compiler cannot drop the stores that made them.
    benchmark::DoNotOptimize(room);
  }
}

void BM_PlainRow(benchmark::State& state) { putRows(state, Frame::Plain); }
BENCHMARK(BM_PlainRow);

void BM_AnsiRow(benchmark::State& state) { putRows(state, Frame::Ansi); }
BENCHMARK(BM_AnsiRow);

/// Redirected standard output that takes every byte and keeps none.
class DiscardingTerminal : public PosixSystem {
 public:
  // Reports the full size as written, so the caller has no rest to send again.
  HostError writeStream(int, const char*, std::size_t size, std::size_t* count) override {
    *count = size;
    return HostError::None;
  }
  bool isTerminal(int) override { return false; }
  HostError openControllingTerminal(int*) override { return HostError::NoReader; }
};

void BM_EchoTransfer(benchmark::State& state) {
  DiscardingTerminal terminal;
  Console console(terminal);
  for (auto _ : state) echoTransfer(console, Record);
}
BENCHMARK(BM_EchoTransfer);

}  // namespace
}  // namespace tavrik

BENCHMARK_MAIN();
