// The output setup: setup screen and its item screens, the printer test, the pre-print
// notice, and the printable lines per page.
#pragma once
#include <string>

#include "runtime/run_state.h"

namespace stelvan {

void run_output_setup(Ctx& c, const std::string& settings_path);
void setup_screen(Ctx& c, const std::string& settings_path);
void show_preprint_notice(Ctx& c, const std::string& device_name, int& line_count, int& mono);
// Opens the listing channel on a device or file name.
int open_listing_channel(Ctx& c, const std::string& device_name);

}  // namespace stelvan
