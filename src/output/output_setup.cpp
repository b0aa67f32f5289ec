// The output setup: the setup screen over the stored settings, the printer test on the
// listing channel, saving, the pre-print notice and the printable lines per page.
#include "output/output_setup.h"

#include "output/listing_channel.h"
#include "output/paper_length.h"
#include "output/paper_width.h"
#include "output/printer_choice.h"
#include "output/printer_recovery.h"
#include "output/settings_file.h"
#include "platform/printer_target.h"
#include "runtime/console.h"
#include "runtime/events.h"
#include "runtime/line_input.h"
#include "runtime/traps.h"
#include "shell/error_report.h"
#include "text/text_ops.h"

namespace stelvan {

namespace {

// Values that the settings file left empty or unusable.
void apply_setup_defaults(RunState& s) {
  if (s.lines_per_inch == 0 || s.alternate_lpi == 0) {
    s.lines_per_inch = 6;
    s.alternate_lpi = 8;
    s.page_length = 66;
  }
  if (s.printer_device.empty()) s.printer_device = "lpt1:";
  if (s.page_length < 1) s.page_length = 66;
  if (s.page_width < 1) s.page_width = 132;
}

// The layout options of the command line over the stored settings, for this run. The
// lines per inch change as key 4 changes them, the page length rescaled with them; a
// length given too is taken as it is.
void apply_layout_options(Ctx& c) {
  RunState& s = c.st;
  const LayoutOptions& o = c.io.run.layout;
  if (o.lines_per_inch && *o.lines_per_inch != s.lines_per_inch) {
    if (*o.lines_per_inch == s.alternate_lpi) switch_lines_per_inch(c);
    if (*o.lines_per_inch != s.lines_per_inch) {
      s.lines_per_inch = *o.lines_per_inch;
      s.alternate_lpi = s.lines_per_inch == 6 ? 8 : 6;
    }
  }
  if (o.length) s.page_length = *o.length;
  if (o.width) s.page_width = *o.width;
  if (o.page_format) s.page_eject_code = *o.page_format ? "\f" : "";
}

// -o: the printer of the settings writes to the target given; a printer that is no
// port (a file, the screen) gives way to LPT1.
void use_output_target(Ctx& c) {
  if (!c.io.run.output) return;
  std::string device = device_of(c.st.printer_device);
  if (device.empty() || device == "SCRN") {
    c.st.printer_device = "lpt1:";
    device = "LPT1";
  }
  c.io.printer_ports.map(device, *c.io.run.output);
}

void draw_setup_screen(Ctx& c) {
  const RunState& s = c.st;
  cls(c);
  print_at(c, 5, 1, "                             Program Setup Screen");
  print_at(c, 8, 1, "    1: Current Printer      :");
  print_at(c, 10, 1, "    2: Page Width (chars)          :");
  print_at(c, 12, 1, "    3: Page Length (lines)         :");
  print_at(c, 14, 1, "    4: Printing Lines Per Inch     :");
  int row = 22;
  prompt_row(c, row, 0);
  print(c, "    Enter Number to change  or  'cr' to accept all Above :");

  print_at(c, 8, 33, s.printer_device);
  print_at(c, 10, 39, number_text(s.page_width));
  print_at(c, 12, 39,
           s.page_eject_code.empty() ? std::string("Page Format Control Disabled ")
                                     : number_text(s.page_length) + blanks(30));
  print_at(c, 14, 39, number_text(s.lines_per_inch));
  locate(c, 22, 62);
}

// Opens the listing channel on printer_device and sends the test bytes, each step
// under the printer failure trap, which sends a failed step again or leaves it. True
// when the test bytes went out; false when the printer is to be chosen again.
bool printer_test(Ctx& c) {
  int row = 22;
  prompt_row(c, row, 0);
  print_line(c, "TURN THE PRINTER ON ");
  install_trap(c, printer_failure_recovery, InBatch::printer_failed);
  // Told after the run: a printer that never took the test must not seem to have had it.
  c.io.listings.test_sent = false;
  if (!run_step(c, [&] { check(open_listing_channel(c, c.st.printer_device)); })) return false;
  // No line breaks of the channel's own; the screen device refuses a width.
  if (!run_step(c, [&] { check(c.st.listing.set_width(255)); })) return false;
  // The test bytes are too few to be sent before the flush.
  listing_write(c, c.st.printer_test_code + "\r");
  c.io.listings.test_sent = listing_flush(c);
  return c.io.listings.test_sent;
}

}  // namespace

int open_listing_channel(Ctx& c, const std::string& device_name) {
  // Opening a printer may take a moment (a printer command that starts): the screen is
  // brought up to date first.
  present_changes(c);
  const RunState& s = c.st;
  PaperSetup paper{s.page_length, s.lines_per_inch, s.page_width, c.io.clock->now()};
  auto opened = c.io.printer_ports.open(device_name, c.io.drives, c.io.screen, paper);
  if (opened.failure) c.st.last_device_error = *opened.failure;
  if (opened.error != 0) return opened.error;
  c.st.listing.attach(std::move(opened.sink), device_name);
  return 0;
}

void setup_screen(Ctx& c, const std::string& settings_path) {
  KeyScreen screen(c, "the setup screen");
  RunState& s = c.st;
  close_listing_channel(c);
  bool settings_changed = false;
  settings_file(c, settings_path, "read");
  apply_setup_defaults(s);
  apply_layout_options(c);
  if (c.io.run.batch) {
    // No screen: the settings as they are, the printer test, nothing saved.
    use_output_target(c);
    printer_test(c);
    install_trap(c, general_error_trap);
    return;
  }

  const bool mono = s.monochrome_display != 0;
  bool compose = true;  // false: redraw on the pages as they are, keys typed ahead kept
  for (;;) {
    if (compose) {
      flush_keyboard(c);
      select_pages(c, mono ? 0 : 2, 0);
    }
    compose = true;
    draw_setup_screen(c);
    if (!mono) select_pages(c, 2, 2);

    KeyPress key = wait_key(c);
    if (key.ch == 13) {
      if (printer_test(c)) break;
      compose = false;
    } else if (key.ch == '1') {
      settings_changed = true;
      choose_printer(c);
    } else if (key.ch == '2') {
      s.page_width = choose_paper_width(c, s.printer_device, s.monochrome_display);
      settings_changed = true;
    } else if (key.ch == '3') {
      s.page_length =
          choose_paper_length(c, s.printer_device, s.monochrome_display, s.lines_per_inch);
      settings_changed = true;
    } else if (key.ch == '4') {
      settings_changed = true;
      switch_lines_per_inch(c);
    }
  }

  install_trap(c, general_error_trap);
  int row = 22;
  prompt_row(c, row, 0);
  cls(c);
  select_pages(c, 0, 0);
  if (settings_changed) settings_file(c, settings_path, "write");
  install_trap(c, general_error_trap);
}

void show_preprint_notice(Ctx& c, const std::string& device_name, int& line_count, int& mono) {
  KeyScreen screen(c, "the paper notice");
  select_pages(c, mono == 0 ? 3 : 0, 0);
  cls(c);
  set_colors(c, 15, 0, 0);
  show_printer_title(c, device_name);
  print_at(c, 4, 26, " Do Not Turn The Printer Off ");
  print_at(c, 6, 39, "OR");
  print_at(c, 8, 18, " Make It Not Ready Till The Program Has Ended ");
  print_at(c, 12, 26, " SET PAPER TO TOP OF FORM");
  line_count = 0;
  if (mono == 0) select_pages(c, 3, 3);
  flush_keyboard(c);
  int row = 22;
  prompt_row(c, row, 1);
  cls(c);
  select_pages(c, 0, 0);
}

void run_output_setup(Ctx& c, const std::string& settings_path) {
  close_listing_channel(c);
  setup_screen(c, settings_path);
  if (c.io.run.batch)
    c.st.page_line_count = 0;  // the paper is taken as set
  else
    show_preprint_notice(c, c.st.printer_device, c.st.page_line_count, c.st.monochrome_display);
  c.st.printable_lines = c.st.page_length - c.st.page_margin;
}

}  // namespace stelvan
