// The event check between the program's steps (pause requests, Ctrl+Break, drawing
// the screen), timed waits, and waits for one key.
#pragma once
#include "runtime/run_state.h"

namespace stelvan {

// Sees every key press first: Ctrl+Break and the end of a terminal's input mark a break;
// the pause-key traps take their keys away. Installed once per Ctx.
void attach_keyboard_hook(Ctx& c);

// Between two steps: serves a pending pause request and a pending Ctrl+Break, and
// keeps the terminal up to date.
void check_events(Ctx& c);
// The same, cheap enough for every listed line: looks at the keyboard and the
// terminal only every 256 steps. `steps` counts several lines listed at once.
void check_events_often(Ctx& c, uint32_t steps = 1);
// Ends the program (normally) when Ctrl+Break has been pressed.
void check_break(Ctx& c);

// Waits n seconds; the event check runs on every tick.
void wait_seconds(Ctx& c, int seconds);
// Waits for one key press (not echoed); a pause requested meanwhile is served when
// the wait ends, before the key is returned. Scripted keys that have run out end the
// run here (130), with a line naming the screen that waits (see KeyScreen).
KeyPress wait_key(Ctx& c);
// Waits for one key of a typed line: a pause requested meanwhile stays pending until
// the line has ended with its Enter.
KeyPress wait_line_key(Ctx& c);
// Discards the keys typed ahead.
void flush_keyboard(Ctx& c);
// Draws the visible page on the terminal; with log, also appends it to the screen log.
void present(Ctx& c, bool log);
// Draws the visible page when it has changed since it was last presented. Called before
// an operation that may hold the program for a while (a printer that is slow to take its
// bytes), so that the terminal shows what the program is doing meanwhile.
void present_changes(Ctx& c);
void ring_bell(Ctx& c);

// Names the screen whose key waits follow ("the setup screen"), for the line that says
// where scripted keys ran out, for as long as it lives; the name before comes back then.
class KeyScreen {
 public:
  KeyScreen(Ctx& c, const char* name) : c_(c), before_(c.st.key_screen) { c.st.key_screen = name; }
  ~KeyScreen() { c_.st.key_screen = before_; }
  KeyScreen(const KeyScreen&) = delete;
  KeyScreen& operator=(const KeyScreen&) = delete;

 private:
  Ctx& c_;
  const char* before_;
};

}  // namespace stelvan
