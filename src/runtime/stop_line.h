// The line on standard error that says why a listing stopped: the file and line being
// listed, what was being opened or sent to, and the cause.
#pragma once
#include <string>
#include <string_view>

#include "runtime/run_state.h"

namespace stelvan {

// The cause of a numbered error: its number and message ("53 FILE NOT FOUND"), with a
// hint where the cause is a plain slip of the command line.
std::string error_cause(const Ctx& c, const BasicError& e);
// The stop line for a cause. In an interactive run:
//   stelvan: stopped at line 89 of C:\SRC\E.BAS: include file 'E.INC': 53 FILE NOT FOUND
// in batch mode, one of many such lines:
//   stelvan: C:\SRC\E.BAS: line 89: include file 'E.INC': 53 FILE NOT FOUND
// A printer's failure also tells how many bytes the printer took, since the line read
// may be well past the line printed.
std::string stop_line(const Ctx& c, std::string_view cause);
// Writes the stop line on standard error (after the terminal is given back, in an
// interactive run).
void note_stop(Ctx& c, std::string_view cause);

}  // namespace stelvan
