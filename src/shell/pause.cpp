// Pause keys: first form, to be completed with the pause screen.
#include "shell/pause.h"

namespace stelvan {

void install_pause_keys(Ctx& c) {
  c.st.scroll_lock_trap = TrapState::on;
  c.st.escape_trap = TrapState::on;
}

bool pause_key_taken(Ctx&, const KeyPress&) { return false; }

void pause_handler(Ctx& c) { c.st.pause_pending = false; }

void show_pause_key_notice(Ctx&) {}

}  // namespace stelvan
