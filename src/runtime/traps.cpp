// Dispatch of errors to the active trap, and the final stop.
#include "runtime/traps.h"

#include "runtime/console.h"
#include "runtime/stop_line.h"
#include "text/text_ops.h"

namespace stelvan {

namespace {
// Marks the trap as running for as long as it runs, also when it leaves by a throw.
struct TrapRunning {
  Ctx& c;
  explicit TrapRunning(Ctx& ctx) : c(ctx) { c.st.in_trap = true; }
  ~TrapRunning() { c.st.in_trap = false; }
};
}  // namespace

TrapVerdict handle_error(Ctx& c, const BasicError& e) {
  c.st.error_location = e.location;
  // A drive the system found not ready is the last device in error from now on.
  if (auto failure = c.io.drives.take_failure()) c.st.last_device_error = *failure;
  if (c.st.in_trap || c.st.active_trap == nullptr) fatal_stop(c, e);
  if (c.io.run.batch && c.st.trap_in_batch != InBatch::enter_trap) batch_stop(c, e);
  TrapRunning running(c);
  try {
    return c.st.active_trap(c, e);
  } catch (const BasicError& inner) {
    fatal_stop(c, inner);
  }
}

void batch_stop(Ctx& c, const BasicError& e) {
  if (c.st.trap_in_batch == InBatch::printer_failed) c.st.printer_failed = true;
  note_stop(c, error_cause(c, e));
  if (c.st.printer_failed) throw ProgramEnd{kStatusFailed};
  throw FileStopped{};
}

void fatal_stop(Ctx& c, const BasicError& e) {
  c.st.active_trap = nullptr;
  std::string line = "Error" + str_text(e.number);
  if (e.location != 0) line += " at pgm-ctr:" + str_text(e.location);
  raw_print_line(c, "");
  raw_print_line(c, line);
  note_stop(c, error_cause(c, e));
  throw ProgramEnd{kStatusFailed};
}

}  // namespace stelvan
