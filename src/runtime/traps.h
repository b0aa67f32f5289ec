// The error mechanism: exactly one trap in force; each file or device operation is a
// step run under it, which the trap may perform again from its beginning.
#pragma once
#include <source_location>
#include <utility>

#include "runtime/errors.h"
#include "runtime/run_state.h"

namespace stelvan {

// Makes `trap` the active error trap (nullptr: none).
inline void install_trap(Ctx& c, ErrorTrap trap) {
  c.st.active_trap = trap;
}

// Hands an error to the active trap. Returns when the trap wants the failed operation
// performed again; ends the program through fatal_stop when no trap is in force or the
// error happened while a trap was already handling one.
void handle_error(Ctx& c, const BasicError& e);

// Runs op until it succeeds or the trap leaves by other means.
template <class Op>
auto run_step(Ctx& c, Op&& op) -> decltype(op()) {
  for (;;) {
    try {
      return op();
    } catch (const BasicError& e) {
      handle_error(c, e);
    }
  }
}

// The program's last resort: a line break, "Error" and the number, " at pgm-ctr:" and
// the location when it is known; then the program ends with a failure status.
[[noreturn]] void fatal_stop(Ctx& c, const BasicError& e);

}  // namespace stelvan
