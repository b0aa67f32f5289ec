// The full-screen error report, and the trap in force wherever no other one is.
#pragma once
#include "runtime/run_state.h"

namespace stelvan {

// Shows the report for an error number and returns the control code: 0 quit,
// 1 stop class, 2 retry class, 3 re-enter class. Page 0 is active and visible after it.
float error_report(Ctx& c, float error_number);
// Batch mode, where no report waits for an answer: the stop line on standard error, then
// a printer failure ends the run and any other failure the listing of the file.
[[noreturn]] void batch_error_stop(Ctx& c, const BasicError& e);
// Retries the failed operation for the retry class; otherwise stops the program. In
// batch mode, batch_error_stop.
TrapVerdict general_error_trap(Ctx& c, const BasicError& e);

}  // namespace stelvan
