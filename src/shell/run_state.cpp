// Closing every channel of a run (end of program, restart).
#include "shell/run_state.h"

namespace stelvan {

void close_all_channels(Ctx& c) {
  for (auto& in : c.st.input) {
    if (in) in->close();
  }
  if (c.st.listing.is_open() && c.st.listing.close() != 0) c.st.listing.discard();
}

}  // namespace stelvan
