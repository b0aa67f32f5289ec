// The pause keys (Scroll Lock and Escape), the pause screen, and its notice.
#pragma once
#include "platform/keyboard.h"
#include "shell/run_state.h"

namespace stelvan {

// Switches on trap 15 (Scroll Lock) and trap 16 (Escape), both with shift state 0.
void install_pause_keys(Ctx& c);
// Called by the keyboard hook for every press: true when a pause trap takes it away
// (its request is then pending).
bool pause_key_taken(Ctx& c, const KeyPress& key);
// The pause screen: continue (returns), stop (ends the program) or restart.
void pause_handler(Ctx& c);
// The four notice lines at rows 20 to 23 of the active page.
void show_pause_key_notice(Ctx& c);

}  // namespace stelvan
