// Counting the lines of the current printed page and ejecting full pages.
#pragma once
#include "runtime/run_state.h"

namespace stelvan {

// Adds count lines to the page; ejects it (form feed and line end) when it is full.
// Returns the lines left on the page. 256 forces a new page.
int page_advance(Ctx& c, int count);
// How many lines page_advance can count one by one before one of them ejects the page
// (a large number while page format control is off).
int lines_before_eject(const RunState& s);

}  // namespace stelvan
