// Start-up: the display check and the shared constants.
#pragma once
#include "runtime/run_state.h"

namespace stelvan {

// 10 on a single-page (monochrome) display, after a warning shown for 6 seconds; else 0.
int display_check(Ctx& c);
// The one-character control texts, the printer test code, the form feed and the margin.
void init_shared_constants(Ctx& c);

}  // namespace stelvan
