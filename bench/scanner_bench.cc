// The scanner and the transfer figures over the lines of a generated log.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/log_generator.h"
#include "scan/figures.h"
#include "scan/scanner.h"

namespace tavrik {
namespace {

std::vector<std::string> generatedLines(std::size_t count) {
  LogGenerator generator;
  std::vector<std::string> lines;
  // Copies each line, because the generator drops its strings when it starts a new session.
  for (std::size_t i = 0; i < count; ++i) lines.push_back(generator.nextLine());
  return lines;
}

void BM_ScanLogLine(benchmark::State& state) {
  const std::vector<std::string> lines = generatedLines(4096);
  // One state serves all lines and all passes; it is not reset when a pass starts again at the
  // first line.
  ScanState scan;
  std::size_t transfers = 0;
  for (auto _ : state) {
    for (const std::string& line : lines) transfers += scanLogLine(scan, line, true) ? 1 : 0;
  }
  benchmark::DoNotOptimize(transfers);
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * lines.size()));
}
BENCHMARK(BM_ScanLogLine);

void BM_TransferFigures(benchmark::State& state) {
  const std::vector<std::string> lines = generatedLines(4096);
  std::vector<ScanState> transfers;
  ScanState scan;
  // Scans outside the timed loop and keeps a copy of the state at each line for which the scanner
  // gives true.
  for (const std::string& line : lines) {
    if (scanLogLine(scan, line, true)) transfers.push_back(scan);
  }
  RateCache rates;
  TransferFigures figures;
  // Not reset between passes: from the second one on, the transfers meet the bests already found.
  BestTransfers best;
  for (auto _ : state) {
    for (const ScanState& transfer : transfers) {
      // Figures reach the bests only when their computation gives true.
      if (computeTransferFigures(transfer, rates, figures)) updateBestTransfers(best, figures, true);
    }
  }
  benchmark::DoNotOptimize(best.bestCpsValue);
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * transfers.size()));
}
BENCHMARK(BM_TransferFigures);

}  // namespace
}  // namespace tavrik

BENCHMARK_MAIN();
