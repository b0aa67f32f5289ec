// $include lines: descending into the named file and returning from finished ones.
#pragma once
#include <string>

#include "runtime/run_state.h"

namespace stelvan {

// True when line is an $include line and the listing has descended into its file.
bool try_descend(Ctx& c, const std::string& line);
// Closes every include file read to its end and returns to the level that named it.
void return_from_includes(Ctx& c);

}  // namespace stelvan
