// The error trap of the printer test: the error report, then a retry of the failed
// step or a return to the setup screen to choose another printer.
#pragma once
#include "runtime/run_state.h"

namespace stelvan {

// retry: send the failed step again (open, line width or test bytes). leave: the user
// wants to reselect the printer; the listing channel is closed by then, and the setup
// screen draws itself again. Installed as the printer's trap: in batch mode a failure
// under it ends the run.
TrapVerdict printer_failure_recovery(Ctx& c, const BasicError& e);

}  // namespace stelvan
