// Pause keys: the traps' decisions and the key matching rule.
#include "runtime/pause_keys.h"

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

}  // namespace

PauseAction apply_pause_event(Ctx& c, PauseEvent event) {
  PauseStep step = pause_step(keys_of(c.st), event);
  c.st.scroll_lock_trap = step.next.scroll_lock;
  c.st.escape_trap = step.next.escape;
  c.st.pause_pending = step.next.pending;
  return step.action;
}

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

bool pause_key_taken(Ctx& c, const KeyPress& key) {
  std::optional<PauseEvent> event = pause_press_event(key);
  return event && apply_pause_event(c, *event) == PauseAction::take_key;
}

}  // namespace stelvan
