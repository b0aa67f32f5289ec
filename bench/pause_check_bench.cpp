// Cost of the event check made for every listed line (check_events_often), next to the
// full check it makes every few hundred calls, with an interactive keyboard that is idle.
#include <benchmark/benchmark.h>

#include "platform/clock.h"
#include "runtime/events.h"
#include "shell/pause.h"

namespace stelvan {
namespace {

// A person at the keyboard who types nothing.
class IdleKeys : public KeySource {
 public:
  bool interactive() const override { return true; }
  std::optional<KeyPress> read(int) override { return std::nullopt; }
};

struct Machine {
  Platform io;
  Ctx c{io, RunState{}};
  Machine() {
    io.keyboard.set_source(std::make_unique<IdleKeys>());
    io.clock = std::make_unique<FixedClock>(ClockReading{});
    attach_keyboard_hook(c);
    install_pause_keys(c);
  }
};

void BM_CheckEventsOften(benchmark::State& state) {
  Machine m;
  for (auto _ : state) {
    check_events_often(m.c);
    benchmark::DoNotOptimize(m.c.st.event_counter);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CheckEventsOften);

void BM_CheckEvents(benchmark::State& state) {
  Machine m;
  for (auto _ : state) {
    check_events(m.c);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CheckEvents);

}  // namespace
}  // namespace stelvan
