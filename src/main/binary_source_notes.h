// The notes after the run on the sources saved in a BASIC interpreter's binary form: how
// each was listed, and for one listed as its bytes how to get its text.
#pragma once
#include <string>
#include <vector>

#include "runtime/platform.h"

namespace stelvan {

// A line for each source, in the order they were opened; "" when there is none.
std::string binary_source_notes(const std::vector<BinarySource>& sources);

}  // namespace stelvan
