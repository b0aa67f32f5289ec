// The error mechanism: exactly one trap in force; each file or device operation is a
// step run under it, which the trap may perform again from its beginning or leave.
#pragma once
#include <source_location>
#include <utility>

#include "runtime/errors.h"
#include "runtime/run_state.h"

namespace stelvan {

// Makes `trap` the active error trap (nullptr: none), with what becomes of a failed step
// under it in batch mode.
inline void install_trap(Ctx& c, ErrorTrap trap, InBatch in_batch = InBatch::stop_listing) {
  c.st.active_trap = trap;
  c.st.trap_in_batch = in_batch;
}

// Hands an error to the active trap and returns its verdict; ends the program through
// fatal_stop when no trap is in force or the error happened while a trap was already
// handling one. In batch mode a trap that would ask is not entered: batch_stop.
TrapVerdict handle_error(Ctx& c, const BasicError& e);

// Runs op until it succeeds (true) or the trap leaves the step (false).
template <class Op>
bool run_step(Ctx& c, Op&& op) {
  for (;;) {
    try {
      op();
      return true;
    } catch (const BasicError& e) {
      if (handle_error(c, e) == TrapVerdict::leave) return false;
    }
  }
}

// Batch mode, where no trap's screen waits for an answer: the stop line on standard
// error, then a printer failure ends the run and any other failure the listing of the
// file.
[[noreturn]] void batch_stop(Ctx& c, const BasicError& e);

// The program's last resort: a line break, "Error" and the number, " at pgm-ctr:" and
// the location when it is known; then the program ends with a failure status.
[[noreturn]] void fatal_stop(Ctx& c, const BasicError& e);

}  // namespace stelvan
