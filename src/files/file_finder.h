// The file finder: drive prompt, directory grid, navigation, masks and confirmation.
#pragma once
#include <string>

#include "shell/run_state.h"

namespace stelvan {

// The full path of the chosen file in upper case, or "" when the user gives none.
std::string file_finder(Ctx& c);

}  // namespace stelvan
