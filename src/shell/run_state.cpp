// Closing every channel of a run (end of program, restart).
#include "shell/run_state.h"

#include "output/listing_channel.h"

namespace stelvan {

void close_all_channels(Ctx& c) {
  for (auto& in : c.st.input) {
    if (in) in->close();
  }
  close_listing_channel(c);
}

}  // namespace stelvan
