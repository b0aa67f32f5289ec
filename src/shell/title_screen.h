// The title screen shown for four seconds at start-up.
#pragma once
#include <string>

#include "shell/run_state.h"

namespace stelvan {

void show_title_screen(Ctx& c, const std::string& title, const std::string& version,
                       const std::string& release_date);

}  // namespace stelvan
