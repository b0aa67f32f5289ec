// The error trap of the printer test: the error report, then a retry of the failed
// step or a return to the setup screen to choose another printer.
#pragma once
#include "runtime/run_state.h"

namespace stelvan {

// Thrown by the trap when the user wants to reselect the printer; the setup screen
// catches it and draws itself again. The listing channel is closed by then.
struct ReselectPrinter {};

// Returning means "send the failed step again" (open, line width or test bytes).
void printer_failure_recovery(Ctx& c, const BasicError& e);

}  // namespace stelvan
