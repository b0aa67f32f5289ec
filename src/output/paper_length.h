// The paper length screen of the setup (lines per page, page format control on or off)
// and the switch between the two line spacings.
#pragma once
#include <string>

#include "runtime/run_state.h"

namespace stelvan {

// Shows the screen until a page length is confirmed and returns it; sets
// page_eject_code (the form feed, or empty when page format control is disabled).
int choose_paper_length(Ctx& c, const std::string& device_name, int mono, int lpi);
// Swaps lines_per_inch and alternate_lpi and rescales page_length to the new spacing.
// A rescaled length that is no 16-bit whole number leaves all three values as they are.
void switch_lines_per_inch(Ctx& c);

}  // namespace stelvan
