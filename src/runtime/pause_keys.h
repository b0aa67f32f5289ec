// The pause keys' decisions (traps 15 and 16): one pure function over the trap states,
// and the matching rule for a key press. The pause screen itself is a screen above.
#pragma once
#include <optional>
#include <string_view>

#include "platform/keyboard.h"
#include "runtime/run_state.h"

namespace stelvan {

// The two pause traps and whether a request is waiting to be served.
struct PauseKeys {
  TrapState scroll_lock = TrapState::off;  // trap 15
  TrapState escape = TrapState::off;       // trap 16
  bool pending = false;
};

enum class PauseEvent {
  scroll_lock_press,  // a press that matches trap 15
  escape_press,       // a press that matches trap 16
  check_point,        // the event check between two steps, or the end of the pause screen
  answer_continue,    // "C" on the pause screen
  answer_stop,        // "S"
  answer_restart,     // "R"
  answer_other,       // any other key
};

enum class PauseAction {
  none,         // nothing to do
  pass_key,     // the press goes on to the type-ahead buffer
  take_key,     // the press is taken away; its request is pending
  show_screen,  // draw the pause screen and ask
  ask_again,    // draw the pause screen again and ask again
  resume,       // clear the pause screen; the interrupted step goes on
  stop,         // end the program normally
  restart,      // start the whole run again
};

struct PauseStep {
  PauseKeys next;
  PauseAction action = PauseAction::none;
};

// The pause decisions: the traps' next state and what to do for one event. One pause
// screen serves both keys: while it runs, both traps that were on are in handling,
// and presses of either key are remembered for when it returns.
PauseStep pause_step(const PauseKeys& state, PauseEvent event);
// The trap a press matches: scan code 70 or 1 while Shift, Ctrl, Alt, Num Lock and
// Caps Lock are all off.
std::optional<PauseEvent> pause_press_event(const KeyPress& key);
// The event for an answer of the pause screen (the key text in upper case).
PauseEvent pause_answer_event(std::string_view answer);

// Called by the keyboard hook for every press: true when a pause trap takes it away
// (its request is then pending).
bool pause_key_taken(Ctx& c, const KeyPress& key);
// Runs one event through the decisions and keeps the traps' new state in the run state.
PauseAction apply_pause_event(Ctx& c, PauseEvent event);

}  // namespace stelvan
