// Error report: first form, to be completed.
#include "shell/error_report.h"

#include "shell/traps.h"

namespace stelvan {

float error_report(Ctx& c, float) { return c.st.control_code = 1; }

void general_error_trap(Ctx& c, const BasicError& e) {
  c.st.checkpoint_number = 9100;
  c.st.trapped_error = static_cast<float>(e.number);
  c.st.control_code = error_report(c, c.st.trapped_error);
  if (c.st.control_code == 2) return;
  c.st.active_trap = nullptr;
  fatal_stop(c, e);
}

}  // namespace stelvan
