// Display check and shared constants.
#include "shell/startup.h"

#include "runtime/console.h"
#include "runtime/events.h"

namespace stelvan {

int display_check(Ctx& c) {
  // The video mode as the display reports it: 7 is the monochrome text mode.
  int mode = c.io.monochrome ? 7 : 3;
  if (mode != 7) return 0;
  select_pages(c, 0, 0);
  cls(c);
  print_at(c, 10, 5, "Active Display is Monochrome Display Adaptor.");
  print_line(c, "    this program Needs a CGA to operate :");
  print_line(c, "  program  may not Function on this system");
  wait_seconds(c, 6);
  return 10;
}

void init_shared_constants(Ctx& c) {
  for (int n = 0; n < 32; ++n) c.st.control_char[n] = std::string(1, static_cast<char>(n));
  c.st.printer_test_code = c.st.control_char[17];
  c.st.page_eject_code = c.st.control_char[12];
  c.st.page_margin = 6;
}

}  // namespace stelvan
