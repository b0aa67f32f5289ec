// The title screen shown for four seconds at start-up: title, version and release
// date, and the notice about the pause keys.
#pragma once
#include <string>

#include "runtime/run_state.h"

namespace stelvan {

// Composes the screen (on page 2 out of sight on a colour display, then shown at once),
// waits 4 seconds with the pause keys working, clears the active page and returns with
// page 0 active and visible.
void show_title_screen(Ctx& c, const std::string& title, const std::string& version,
                       const std::string& release_date);

}  // namespace stelvan
