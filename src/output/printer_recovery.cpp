// Printer failure recovery: the report decides between stopping and asking whether the
// printer is to be reselected; any answer other than Y sends the failed step again.
#include "output/printer_recovery.h"

#include "runtime/console.h"
#include "runtime/events.h"
#include "runtime/line_input.h"
#include "runtime/traps.h"
#include "shell/error_report.h"
#include "text/text_ops.h"

namespace stelvan {

TrapVerdict printer_failure_recovery(Ctx& c, const BasicError& e) {
  const bool mono = c.st.monochrome_display != 0;
  // The setup screen with "TURN THE PRINTER ON " is on page 2 of a colour display.
  if (mono)
    select_pages(c, 0, 0);
  else
    select_pages(c, 2, 2);
  c.st.trapped_error = static_cast<float>(e.number);
  const ReportAnswer report = error_report(c, c.st.trapped_error);
  if (report == ReportAnswer::quit || report == ReportAnswer::stop) fatal_stop(c, e);

  int row = 22;
  if (mono) {
    select_pages(c, 0, 0);
    cls(c);
    prompt_row(c, row, 0);
  } else {
    select_pages(c, 2, 2);
    row = 1;
    prompt_row(c, row, 0);
  }
  const std::string& device = c.st.printer_device;
  long col = round_half_even((80.0 - (static_cast<double>(device.size()) + 26.0)) / 2.0);
  if (col < 1) col = 1;  // a device name of more than 52 characters
  locate(c, c.io.screen.cursor_row(), static_cast<int>(col));
  print_line(c, "PRINTER SELECTED WAS " + device);
  row = 22;
  prompt_row(c, row, 0);
  KeyScreen screen(c, "the printer question");
  std::string answer = input_line(c, "DO YOU WANT TO RESELECT THE PRINTER  Y/N ");
  if (upper_case(answer) == "Y") {
    // The test bytes that did not go out are dropped with the channel: that printer is
    // no longer wanted.
    if (c.st.listing.is_open()) c.st.listing.discard();
    return TrapVerdict::leave;
  }
  return TrapVerdict::retry;
}

}  // namespace stelvan
