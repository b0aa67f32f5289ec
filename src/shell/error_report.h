// The full-screen error report, and the trap in force wherever no other one is.
#pragma once
#include "runtime/run_state.h"

namespace stelvan {

// What the error report comes back with (the run state's control code): the user's Q,
// or on Enter the error's class: a program problem that stops, a device problem that
// may go away and can be retried, file and name problems that need other data.
enum class ReportAnswer { quit = 0, stop = 1, retry = 2, reenter = 3 };

// Shows the report for an error number and returns the answer, which is also the
// control code. Page 0 is active and visible after it.
ReportAnswer error_report(Ctx& c, float error_number);
// Retries the failed operation for the retry class; otherwise stops the program.
TrapVerdict general_error_trap(Ctx& c, const BasicError& e);

}  // namespace stelvan
