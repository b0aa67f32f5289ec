// Batch mode against an interactive run of the same listing, in-process: batch mode is to
// cost nothing beyond the listing itself.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

#include "main/main_flow.h"
#include "platform/clock.h"

namespace stelvan {
namespace {

// This is the least size of the source file, 50 * 1,048,576 = 52,428,800 bytes, and also the byte
// count credited to each pass.
constexpr size_t kBytes = 50u << 20;

// A folder of its own with 50 MB of ordinary lines, some with tabs, some wider than the
// page.
const std::string& batch_bench_folder() {
  static const std::string dir = [] {
    auto d = std::filesystem::temp_directory_path() / "stelvan-batch-bench";
    std::filesystem::create_directories(d);
    auto path = d / "PROG.BAS";
    // The existence test comes first because file_size throws for a missing file. A shorter
    // leftover is truncated and written again; one that is long enough is reused.
    if (!std::filesystem::exists(path) || std::filesystem::file_size(path) < kBytes) {
      std::ofstream out(path, std::ios::binary);
      const std::string lines[] = {
          "100 PRINT \"Total:\"; Total%, \"Done\"\r\n",
          "\tLOCATE Row%, Col%: PRINT CHR$(27); A$\r\n",
          "110 FOR I% = 1 TO 10: GOSUB 2000: NEXT I%\r\n",
          "120 REM " + std::string(120, '-') + "\r\n",
      };
      // The size is tested only after a whole set of four lines, so the file ends on a complete
      // line and may pass kBytes by less than one set.
      for (size_t n = 0; n < kBytes;)
        for (const std::string& l : lines) {
          out << l;
          n += l.size();
        }
    }
    return d.string();
  }();
  return dir;
}

void list(benchmark::State& state, bool batch) {
  const std::string& dir = batch_bench_folder();
  for (auto _ : state) {
    Platform io;
    io.drives.map('C', dir);
    io.drives.set_current_drive('C');
    io.clock = std::make_unique<FixedClock>(ClockReading{1992, 9, 23, 10, 15, 30, 0});
    io.printer_ports.set_start_folder(dir);
    io.printer_ports.map("lpt1", path_target(dir + "/listing.prn"));
    io.program_path = dir + "/stelvan";
    io.run.layout = {96, 66, 6, true, false};
    if (batch) {
      io.run.batch = true;
      io.run.files = {"c:\\PROG.BAS"};
    } else {
      std::deque<KeyPress> keys;
      for (char ch : std::string("\r\r")) keys.push_back(KeyPress{static_cast<uint8_t>(ch)});
      io.keyboard.set_source(std::make_unique<ListKeySource>(keys));
      io.command_tail = "/n=c:\\PROG.BAS";
    }
    if (run_program(io) != 0) state.SkipWithError("the run did not end normally");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBytes));
}

void BM_Interactive50MB(benchmark::State& state) {
  list(state, false);
}
void BM_Batch50MB(benchmark::State& state) {
  list(state, true);
}
// Five repetitions, reported only as aggregates such as mean and median; the batch case uses the
// same settings, so the two compare directly.
BENCHMARK(BM_Interactive50MB)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly();
BENCHMARK(BM_Batch50MB)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();

}  // namespace
}  // namespace stelvan
