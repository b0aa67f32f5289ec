// The printer menu of the setup screen: the user picks one of the parallel printer
// ports, and its device name becomes printer_device.
#pragma once
#include "runtime/run_state.h"

namespace stelvan {

// Shows the menu until a choice is confirmed; leaves page 0 active and visible and the
// colours 7, 0, 0.
void choose_printer(Ctx& c);

}  // namespace stelvan
