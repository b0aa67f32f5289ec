// Listings started for tests of the listing routines.
#include "support/listing_start.h"

#include "output/output_setup.h"
#include "runtime/traps.h"
#include "shell/error_report.h"
#include "shell/startup.h"

namespace stelvan::test {

// Fills the run state in a fixed order, constants and error trap first, then page size and source
// name, so that all of it stands when the channel is opened.
int start_listing(Ctx& c, int width, int printable_lines, const std::string& source) {
  init_shared_constants(c);
  install_trap(c, general_error_trap);
  c.st.page_width = width;
  c.st.printable_lines = printable_lines;
  c.st.include_level = 1;
  c.st.source_stack[1] = source;
  return open_listing_channel(c, "lpt1:");
}

}  // namespace stelvan::test
