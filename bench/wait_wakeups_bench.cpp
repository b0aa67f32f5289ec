// Wake-ups while the program waits: a key wait, the pause screen, a timed wait and a
// printer that takes nothing. Each counts the waiting thread's voluntary context switches
// (every return from a blocking poll is one) over a wait of about a second; the counter
// `wakeups_per_s` should stay near 1 (the wait's own end), whatever the wait.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <thread>

#include "platform/device_sink.h"
#include "platform/error_numbers.h"
#include "platform/printer_report.h"
#include "platform/run_signals.h"
#include "platform/terminal.h"
#include "runtime/events.h"
#include "shell/pause.h"

namespace stelvan {
namespace {

constexpr int kWaitMs = 1000;

long voluntary_switches() {
  rusage u{};
  ::getrusage(RUSAGE_THREAD, &u);
  return u.ru_nvcsw;
}

// Keys from a pipe, the first of which comes after the wait.
struct KeyPipe {
  int fds[2] = {-1, -1};
  KeyPipe() { (void)!::pipe2(fds, O_CLOEXEC); }
  ~KeyPipe() {
    ::close(fds[0]);
    ::close(fds[1]);
  }
  std::thread type_after(int ms, char key) {
    return std::thread([this, ms, key] {
      std::this_thread::sleep_for(std::chrono::milliseconds(ms));
      (void)!::write(fds[1], &key, 1);
    });
  }
};

struct Machine {
  Platform io;
  Ctx c{io, RunState{}};
  KeyPipe keys;
  Machine() {
    install_run_signals();
    io.keyboard.set_source(script_key_source(keys.fds[0]));
    attach_keyboard_hook(c);
    install_pause_keys(c);
  }
};

void report(benchmark::State& state, long switches, std::chrono::steady_clock::duration took) {
  double seconds = std::chrono::duration<double>(took).count();
  state.counters["wakeups_per_s"] = static_cast<double>(switches) / seconds;
}

template <class Wait>
void measure(benchmark::State& state, Wait wait) {
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    long before = voluntary_switches();
    wait();
    long switches = voluntary_switches() - before;
    report(state, switches, std::chrono::steady_clock::now() - start);
  }
}

void BM_KeyWait(benchmark::State& state) {
  Machine m;
  measure(state, [&] {
    std::thread typist = m.keys.type_after(kWaitMs, 'x');
    benchmark::DoNotOptimize(wait_key(m.c));
    typist.join();
  });
}
BENCHMARK(BM_KeyWait)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PauseScreen(benchmark::State& state) {
  Machine m;
  measure(state, [&] {
    m.c.st.pause_pending = true;
    std::thread typist = m.keys.type_after(kWaitMs, 'c');
    check_events(m.c);
    typist.join();
  });
}
BENCHMARK(BM_PauseScreen)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_TimedWait(benchmark::State& state) {
  Machine m;
  measure(state, [&] { wait_seconds(m.c, kWaitMs / 1000); });
}
BENCHMARK(BM_TimedWait)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();

// A pipe nobody reads, full: the write waits out its device time-out.
void BM_PrinterTakingNothing(benchmark::State& state) {
  install_run_signals();
  PrinterWaits waits{kWaitMs, {signal_wake_fd()}};
  int printer[2];
  (void)!::pipe2(printer, O_CLOEXEC);
  const std::string fifo = "/proc/self/fd/" + std::to_string(printer[1]);
  std::string data(1 << 20, 'x');
  measure(state, [&] {
    auto opened = open_device_sink("LPT1", fifo, waits, std::make_shared<PrinterReport>());
    int error = 0;
    benchmark::DoNotOptimize(opened.sink->write(data.data(), data.size(), error));
    if (error != kDeviceTimeout) state.SkipWithError("the printer took the bytes");
  });
  ::close(printer[0]);
  ::close(printer[1]);
}
BENCHMARK(BM_PrinterTakingNothing)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace stelvan
