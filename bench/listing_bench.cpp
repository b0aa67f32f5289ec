// Speed of whole listings in-process: a large file of typical lines, and one very long line.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "main/main_flow.h"
#include "platform/clock.h"

namespace stelvan {
namespace {

std::string bench_folder() {
  static std::string dir = [] {
    auto d = std::filesystem::temp_directory_path() / "stelvan-bench";
    std::filesystem::create_directories(d);
    return d.string();
  }();
  return dir;
}

// Typical BASIC text of the same shape as bench/compare.sh makes (lines of 68 bytes on
// average with their CR LF, one in ten indented with tabs, one in twenty longer than 96),
// from a generator of its own: the bytes differ, so the two sets of figures compare only
// roughly.
void make_typical_file(const std::string& path, size_t bytes) {
  if (std::filesystem::exists(path) && std::filesystem::file_size(path) >= bytes) return;
  std::ofstream out(path, std::ios::binary);
  std::mt19937 rng(7);
  const char* words[] = {"PRINT", "LOCATE", "IF", "THEN", "FOR",      "NEXT", "TO",
                         "GOSUB", "DIM",    "AS", "CALL", "Row%",     "Col%", "A$",
                         "=",     "+",      ";",  ",",    "\"Done\"", "100",  "CHR$(27)"};
  auto between = [&](unsigned low, unsigned high) { return low + rng() % (high - low + 1); };
  size_t written = 0;
  std::string line;
  while (written < bytes) {
    unsigned tabs = rng() % 10 == 0 ? between(1, 2) : 0;
    // A tab at the start takes 8 columns: the short lines still fit the page width.
    size_t n = rng() % 20 == 0 ? between(100, 200) : between(29, 96 - 7 * tabs);
    line.assign(tabs, '\t');
    while (line.size() < n) line += std::string(words[rng() % std::size(words)]) + " ";
    line.resize(n);
    line += "\r\n";
    out << line;
    written += line.size();
  }
}

void make_long_line_file(const std::string& path, size_t bytes) {
  if (std::filesystem::exists(path) && std::filesystem::file_size(path) >= bytes) return;
  std::ofstream out(path, std::ios::binary);
  std::string chunk = "PRINT A, B; C + D - E: REM long long line ";
  for (size_t n = 0; n < bytes; n += chunk.size()) out << chunk;
  out << "\r\n";
}

void list_file(benchmark::State& state, const std::string& name, size_t bytes) {
  for (auto _ : state) {
    Platform io;
    io.drives.map('C', bench_folder());
    io.drives.set_current_drive('C');
    io.clock = std::make_unique<FixedClock>(ClockReading{1992, 9, 23, 10, 15, 30, 0});
    io.printer_ports.set_start_folder(bench_folder());
    io.printer_ports.map("lpt1", path_target(bench_folder() + "/listing.prn"));
    io.program_path = bench_folder() + "/stelvan";
    std::deque<KeyPress> keys;
    for (char ch : std::string("n\r\r\r")) keys.push_back(KeyPress{static_cast<uint8_t>(ch)});
    io.keyboard.set_source(std::make_unique<ListKeySource>(keys));
    io.command_tail = "/n=c:\\" + name;
    if (run_program(io) != 0) state.SkipWithError("the run did not end normally");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}

void BM_TypicalFile100MB(benchmark::State& state) {
  const size_t bytes = 100u << 20;
  make_typical_file(bench_folder() + "/TYPICAL.BAS", bytes);
  list_file(state, "TYPICAL.BAS", bytes);
}
BENCHMARK(BM_TypicalFile100MB)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_OneLine10MB(benchmark::State& state) {
  const size_t bytes = 10u << 20;
  make_long_line_file(bench_folder() + "/LONGLINE.BAS", bytes);
  list_file(state, "LONGLINE.BAS", bytes);
}
BENCHMARK(BM_OneLine10MB)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace stelvan
