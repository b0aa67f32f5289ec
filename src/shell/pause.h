// The pause keys (Scroll Lock and Escape): the pause screen and its notice. The
// decisions are in the runtime's pause keys; this is the screen work.
#pragma once
#include "runtime/pause_keys.h"
#include "runtime/run_state.h"

namespace stelvan {

// Switches on trap 15 (Scroll Lock) and trap 16 (Escape), both with shift state 0,
// and makes the pause screen the event check's pause handler.
void install_pause_keys(Ctx& c);
// The pause screen: continue (returns), stop (ends the program) or restart.
void pause_handler(Ctx& c);
// The four notice lines at rows 20 to 23 of the active page.
void show_pause_key_notice(Ctx& c);
}  // namespace stelvan
