// Include files: first form, to be completed.
#include "listing/includes.h"

namespace stelvan {

bool try_descend(Ctx&, const std::string&) { return false; }

void return_from_includes(Ctx&) {}

}  // namespace stelvan
