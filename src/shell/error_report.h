// The full-screen error report, and the trap in force wherever no other one is.
#pragma once
#include "runtime/run_state.h"

namespace stelvan {

// Shows the report for an error number and returns the control code: 0 quit,
// 1 stop class, 2 retry class, 3 re-enter class. Page 0 is active and visible after it.
float error_report(Ctx& c, float error_number);
// Retries the failed operation for the retry class; otherwise stops the program.
TrapVerdict general_error_trap(Ctx& c, const BasicError& e);

}  // namespace stelvan
