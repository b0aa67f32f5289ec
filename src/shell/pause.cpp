// Pause keys: the traps' decisions, the key matching rule, the pause screen with its
// continue / stop / restart answers, and the notice shown on the title screen.
#include "shell/pause.h"

#include "shell/events.h"
#include "shell/traps.h"
#include "text/console.h"
#include "text/line_input.h"
#include "text/text_ops.h"

namespace stelvan {

namespace {

// The shift-state byte of both traps, and the bits of the keyboard state it is compared
// with (the Scroll Lock and Insert indicators do not count).
constexpr uint8_t kTrapShiftState = 0;
constexpr uint8_t kMatchedShiftBits = kShift | kCtrl | kAlt | kNumLock | kCapsLock;

// A press of a trapped key: taken away unless its trap is off.
PauseStep press(PauseKeys s, TrapState PauseKeys::*trap) {
  if (s.*trap == TrapState::off) return {s, PauseAction::pass_key};
  s.pending = true;
  return {s, PauseAction::take_key};
}

TrapState after_handling(TrapState t) {
  return t == TrapState::handling ? TrapState::on : t;
}

PauseKeys keys_of(const RunState& st) {
  return {st.scroll_lock_trap, st.escape_trap, st.pause_pending};
}

// Runs one event through the decisions and keeps the traps' new state.
PauseAction apply(Ctx& c, PauseEvent event) {
  PauseStep step = pause_step(keys_of(c.st), event);
  c.st.scroll_lock_trap = step.next.scroll_lock;
  c.st.escape_trap = step.next.escape;
  c.st.pause_pending = step.next.pending;
  return step.action;
}

// Draws the pause screen on the active page and shows it.
void draw_pause_screen(Ctx& c, bool monochrome) {
  cls(c);
  set_colors(c, 7, 0, 0);
  locate(c, 8, 1);
  print_line(c);
  print_line(c, "                               Program Is Paused");
  print_line(c);
  print_line(c, "              Enter 's' cr To stop this program and return to DOS");
  print_line(c);
  print_line(c, "                    Enter 'r' cr To restart at the beginning");
  print_line(c);
  print_line(c, "                            Enter 'c' cr To continue");
  print_line(c);
  if (monochrome)
    select_pages(c, 0, 0);
  else
    select_pages(c, 1, 1);
  locate(c, 19, 30);
  print(c, " Enter  s /c/ r ");
}

// One pause screen, until an answer that leaves it. Returns when the run continues.
void run_pause_screen(Ctx& c) {
  bool monochrome = c.st.monochrome_display != 0;
  if (monochrome)
    select_pages(c, 0, 0);
  else
    select_pages(c, 1, 0);
  for (;;) {
    draw_pause_screen(c, monochrome);
    KeyPress key = wait_key(c);
    std::string pause_answer = upper_case(key_text(key));
    print_line(c, pause_answer);
    switch (apply(c, pause_answer_event(pause_answer))) {
      case PauseAction::resume:
        cls(c);
        select_pages(c, 0, 0);
        return;
      case PauseAction::stop:
        wait_seconds(c, 1);
        select_pages(c, 0, 0);
        throw ProgramEnd{0};
      case PauseAction::restart:
        cls(c);
        select_pages(c, 0, 0);
        install_trap(c, nullptr);
        throw RestartRun{};
      default:
        break;  // any other key: the screen is drawn again
    }
  }
}

}  // namespace

PauseStep pause_step(const PauseKeys& state, PauseEvent event) {
  PauseKeys s = state;
  switch (event) {
    case PauseEvent::scroll_lock_press:
      return press(s, &PauseKeys::scroll_lock);
    case PauseEvent::escape_press:
      return press(s, &PauseKeys::escape);
    case PauseEvent::check_point:
      // The pause screen never runs inside itself: a request made while it runs waits.
      if (!s.pending || s.scroll_lock == TrapState::handling || s.escape == TrapState::handling)
        return {s, PauseAction::none};
      s.pending = false;
      if (s.scroll_lock == TrapState::on) s.scroll_lock = TrapState::handling;
      if (s.escape == TrapState::on) s.escape = TrapState::handling;
      return {s, PauseAction::show_screen};
    case PauseEvent::answer_continue:
      // The traps are on again; a request remembered meanwhile is served at the next check.
      s.scroll_lock = after_handling(s.scroll_lock);
      s.escape = after_handling(s.escape);
      return {s, PauseAction::resume};
    case PauseEvent::answer_stop:
      return {s, PauseAction::stop};
    case PauseEvent::answer_restart:
      return {PauseKeys{}, PauseAction::restart};
    case PauseEvent::answer_other:
      return {s, PauseAction::ask_again};
  }
  return {s, PauseAction::none};
}

std::optional<PauseEvent> pause_press_event(const KeyPress& key) {
  if ((key.shift & kMatchedShiftBits) != kTrapShiftState) return std::nullopt;
  if (key.scan == kScanScrollLock) return PauseEvent::scroll_lock_press;
  if (key.scan == kScanEscape) return PauseEvent::escape_press;
  return std::nullopt;
}

PauseEvent pause_answer_event(std::string_view answer) {
  if (answer == "C") return PauseEvent::answer_continue;
  if (answer == "S") return PauseEvent::answer_stop;
  if (answer == "R") return PauseEvent::answer_restart;
  return PauseEvent::answer_other;
}

void install_pause_keys(Ctx& c) {
  c.st.scroll_lock_trap = TrapState::on;
  c.st.escape_trap = TrapState::on;
}

bool pause_key_taken(Ctx& c, const KeyPress& key) {
  std::optional<PauseEvent> event = pause_press_event(key);
  return event && apply(c, *event) == PauseAction::take_key;
}

void pause_handler(Ctx& c) {
  // After "C" a press remembered while the screen ran brings the screen back at once.
  while (apply(c, PauseEvent::check_point) == PauseAction::show_screen) run_pause_screen(c);
}

void show_pause_key_notice(Ctx& c) {
  locate(c, 20, 1);
  print_line(c, "         To Stop (pause) This Program Press The    : Scroll Lock   Key");
  print_line(c, "                       Or The                      : Escape        Key");
  print_line(c);
  print_line(c, "          The Control Break Key Will Stop the Program And Exit To DOS");
}

}  // namespace stelvan
