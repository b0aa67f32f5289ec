// The paper width screen of the setup: three standard widths or a typed one.
#pragma once
#include <string>

#include "runtime/run_state.h"

namespace stelvan {

// Shows the screen until a width from 1 to kMaxPageWidth (platform/paper_setup.h) is confirmed and
// returns it; page 0 is active and visible afterwards.
int choose_paper_width(Ctx& c, const std::string& device_name, int mono);

}  // namespace stelvan
