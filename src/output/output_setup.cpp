// Output setup: first form, the start-up values without a setup screen.
#include "output/output_setup.h"

#include "shell/traps.h"

namespace stelvan {

int open_listing_channel(Ctx& c, const std::string& device_name) {
  auto opened = c.io.devices.open(device_name, c.io.drives, c.io.screen);
  if (opened.failure) c.st.last_device_error = *opened.failure;
  if (opened.error != 0) return opened.error;
  c.st.listing.attach(std::move(opened.sink), device_name);
  return 0;
}

void setup_screen(Ctx& c, const std::string&) {
  if (c.st.listing.is_open()) c.st.listing.close();
  if (c.st.printer_device.empty()) c.st.printer_device = "lpt1:";
  if (c.st.page_length < 1) c.st.page_length = 66;
  if (c.st.lines_per_inch == 0) c.st.lines_per_inch = 6, c.st.alternate_lpi = 8;
  run_step(c, [&] { check(open_listing_channel(c, c.st.printer_device)); });
  run_step(c, [&] { check(c.st.listing.set_width(255)); });
  c.st.listing.put(c.st.printer_test_code + "\r");
  run_step(c, [&] { check(c.st.listing.flush()); });
}

void show_preprint_notice(Ctx&, const std::string&, int& line_count, int&) { line_count = 0; }

void run_output_setup(Ctx& c, const std::string& settings_path) {
  if (c.st.listing.is_open()) c.st.listing.close();
  setup_screen(c, settings_path);
  show_preprint_notice(c, c.st.printer_device, c.st.page_line_count, c.st.monochrome_display);
  c.st.printable_lines = c.st.page_length - c.st.page_margin;
}

}  // namespace stelvan
