// Source lines from the input channels to the listing channel: opening the channels,
// their end test, and the listing of one line as it is read.
#pragma once
#include <string>

#include "runtime/run_state.h"

namespace stelvan {

// Opens the file `path` (used unchanged) for reading as input channel 1 to 10.
void open_source(Ctx& c, const std::string& path, int channel);
// True when the channel has no character left, or the next one is code 26.
bool source_at_end(Ctx& c, int channel);

// Reads the next line of the file at include_level (error 62 when it is at its end),
// prepares it, counts it and prints it with its page work, piece by piece as it is
// read. An $include line, when include files are followed, is descended into instead
// (see try_descend); the result then is true.
bool list_source_line(Ctx& c);

}  // namespace stelvan
