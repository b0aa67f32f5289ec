// Event checks, timed waits and key waits.
#include "runtime/events.h"

#include <algorithm>

#include "platform/codepage.h"
#include "platform/run_signals.h"
#include "platform/screen_log.h"
#include "platform/terminal.h"
#include "runtime/pause_keys.h"

namespace stelvan {

namespace {
constexpr int kTickMs = 50;

// How much of the listing has gone out: the pages a rendered printer has made, the pages
// ejected, or the lines of the main file where no page is ejected.
std::string listing_so_far(const Ctx& c) {
  auto counted = [](int n, const char* what) {
    return std::to_string(n) + " " + what + (n == 1 ? "" : "s");
  };
  const auto& reports = c.io.printer_ports.reports();
  if (!reports.empty() && reports.back()->opened && !reports.back()->form.empty())
    return counted(reports.back()->pages, "page");
  if (c.st.page_eject_code == "\f") return counted(c.st.pages_ejected, "page");
  return counted(c.st.lines_read[1], "line");
}

// The listing's progress: the main file, the percent of its bytes read and the pages so
// far, on the progress line in batch mode, in the terminal's window title otherwise.
void show_progress(Ctx& c) {
  const auto& file = c.st.input[1];
  if (c.st.include_level < 1 || !file || !file->is_open()) return;
  const bool line = c.io.run.batch && c.io.status.shows_progress();
  if (!line && c.io.terminal == nullptr) return;
  int64_t size = file->size();
  int percent = size <= 0 ? 0
                          : static_cast<int>(std::min<uint64_t>(
                                100, file->bytes_taken() * 100 / static_cast<uint64_t>(size)));
  const std::string name = cp437_text_to_utf8(c.st.source_stack[1]);
  if (line) {
    c.io.status.progress("stelvan: " + name + "  " + std::to_string(percent) + "%  " +
                         listing_so_far(c));
  } else if (percent != c.st.progress_shown) {
    c.st.progress_shown = percent;
    c.io.terminal->set_title("stelvan: " + name + " " + std::to_string(percent) + "%");
  }
}

// Scripted keys that have run out where the run needs one: the run ends as a stop does,
// with a line that names the screen that waits.
[[noreturn]] void keys_ran_out(Ctx& c) {
  const char* screen =
      c.st.key_screen != nullptr ? c.st.key_screen : "a screen that waits for a key";
  if (c.io.keyboard.keys_came())
    c.io.status.line(std::string("stelvan: the keys on standard input ran out at ") + screen);
  else
    c.io.status.line(std::string("stelvan: no keys came on standard input, and ") + screen +
                     " needs one");
  throw ProgramEnd{kStatusEndedByUser};
}

// A pending pause request goes to the pause screen, when the pause keys are installed.
void serve_pause(Ctx& c) {
  if (c.st.pause_pending && c.st.pause_screen != nullptr) c.st.pause_screen(c);
}
}  // namespace

void attach_keyboard_hook(Ctx& c) {
  c.io.keyboard.hook = [&c](const KeyPress& k) {
    // A terminal that has gone ends the run as Ctrl+Break does; a script's keys that have
    // run out are left to the wait that needs the next one.
    if (k.ctrl_break || (k.end_of_input && c.io.keyboard.interactive())) {
      c.st.break_pending = true;
      return true;
    }
    if (k.end_of_input) return false;
    if (pause_key_taken(c, k)) return true;
    // A lock key delivers no character: one that no trap takes goes no further.
    return k.lock_key;
  };
}

void check_break(Ctx& c) {
  // A stop signal (SIGTERM, SIGHUP, SIGINT) is Ctrl+Break.
  if (take_stop_signal()) c.st.break_pending = true;
  if (!c.st.break_pending) return;
  c.io.keyboard.flush();
  throw ProgramEnd{kStatusEndedByUser};
}

void present(Ctx& c, bool log) {
  if (c.io.terminal) c.io.terminal->render(c.io.screen);
  c.io.presented_changes = c.io.screen.change_count();
  if (log && c.io.screen_log) c.io.screen_log->append(c.io.screen);
}

void present_changes(Ctx& c) {
  if (c.io.screen.change_count() != c.io.presented_changes) present(c, false);
}

void check_events(Ctx& c) {
  c.io.keyboard.pump();
  check_break(c);
  serve_pause(c);
  present(c, false);
  show_progress(c);
}

void check_events_often(Ctx& c, uint32_t steps) {
  uint32_t before = c.st.event_counter;
  c.st.event_counter += steps;
  if ((before >> 8) != (c.st.event_counter >> 8) || c.st.pause_pending || c.st.break_pending)
    check_events(c);
}

void wait_seconds(Ctx& c, int seconds) {
  present(c, true);
  // Batch mode has no timed waits: nobody reads the screens.
  if (c.io.run.batch) {
    check_events(c);
    return;
  }
  Clock& clock = *c.io.clock;
  int64_t end = clock.monotonic_ms() + int64_t{seconds} * 1000;
  for (;;) {
    check_events(c);
    int64_t left = end - clock.monotonic_ms();
    if (left <= 0) break;
    // A real wait sleeps to its end unless a key or a signal comes first; the fixed
    // clock moves on by ticks.
    if (clock.passes_by_itself())
      c.io.keyboard.idle(static_cast<int>(left));
    else
      clock.sleep_ms(static_cast<int>(left < kTickMs ? left : kTickMs));
  }
}

KeyPress wait_line_key(Ctx& c) {
  present(c, true);
  for (;;) {
    // Nothing but a key or a signal (a resize: drawn again; a stop) ends the wait.
    auto key = c.io.keyboard.wait(-1);
    check_break(c);
    if (key && key->end_of_input) keys_ran_out(c);
    if (key) return *key;
    present(c, false);
  }
}

KeyPress wait_key(Ctx& c) {
  check_events(c);
  KeyPress key = wait_line_key(c);
  if (c.st.pause_pending) {
    serve_pause(c);
    present(c, false);
  }
  return key;
}

void flush_keyboard(Ctx& c) {
  c.io.keyboard.flush();
}

void ring_bell(Ctx& c) {
  if (c.io.terminal) c.io.terminal->bell();
}

}  // namespace stelvan
