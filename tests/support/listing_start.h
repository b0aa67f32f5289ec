// A listing started the way the output setup starts it, for tests that drive the listing
// routines directly.
#pragma once
#include <string>

#include "runtime/run_state.h"

namespace stelvan::test {

// Sets up the shared constants and the general error trap, a page of `width` columns and
// `printable_lines` lines, `source` as the file of include level 1, and opens the listing
// channel on LPT1; returns the number of the error that opening it met (0: none).
int start_listing(Ctx& c, int width, int printable_lines, const std::string& source);

}  // namespace stelvan::test
