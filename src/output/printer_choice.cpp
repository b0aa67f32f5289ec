// The printer menu: entries 1 to 3 of the device table are offered; the screen and
// the serial ports stay in the table but can only be reached through the settings file.
#include "output/printer_choice.h"

#include <array>

#include "runtime/console.h"
#include "runtime/events.h"
#include "runtime/line_input.h"
#include "text/text_ops.h"

namespace stelvan {

namespace {

struct DeviceEntry {
  const char* label;
  const char* device;
};

constexpr std::array<DeviceEntry, 8> kDeviceTable{{
    {"NO PRINTER (VIDEO ONLY)", "Scrn:"},
    {"Line Printer     :  LPT1:  ", "lpt1:"},
    {"Line Printer     :  LPT2:  ", "lpt2:"},
    {"Line Printer     :  LPT3:  ", "lpt3:"},
    {"Serial printer   :  Com1:  ", "Com1:"},
    {"Serial printer   :  Com2:  ", "Com2:"},
    {"Serial printer   :  Com3:  ", "Com3:"},
    {"Serial printer   :  Com4:  ", "Com4:"},
}};

// Only the parallel ports are offered: the table's last index minus the four serial ports.
constexpr int kOfferedCount = static_cast<int>(kDeviceTable.size()) - 1 - 4;

}  // namespace

void choose_printer(Ctx& c) {
  const bool mono = c.st.monochrome_display != 0;
  for (;;) {  // the whole menu is built again
    c.st.checkpoint_number = 62502;
    for (;;) {  // the menu shown again after a refused confirmation
      if (mono) {
        select_pages(c, 0, 0);
        cls(c);
      } else {
        select_pages(c, 2, 0);
      }
      flush_keyboard(c);
      set_colors(c, 15, 0, 0);
      const int first_row = (24 - (2 * kOfferedCount + 5)) / 2 + 3;
      cls(c);
      for (int i = 1; i <= kOfferedCount; ++i)
        print_at(c, first_row + 2 * (i - 1), 20,
                 " " + number_text(i) + ": " + kDeviceTable[static_cast<size_t>(i)].label);
      int row = 22;
      prompt_row(c, row, 0);
      if (!mono) select_pages(c, 2, 2);

      prompt_row(c, row, 0);
      print(c, " WHICH PRINTER ?    ENTER CHOICE ");
      int choice = key_number(wait_key(c));
      print_line(c, number_text(choice));
      if (choice < 1 || choice > kOfferedCount) break;  // rebuild from the start

      c.st.printer_device = kDeviceTable[static_cast<size_t>(choice)].device;
      flush_keyboard(c);
      for (;;) {
        YesNo answer = ask_yes_no(
            c, row, c.st.printer_device + "  selected    Is this the correct printer ? Y('cr')/N  ",
            false, true);
        if (answer == YesNo::no) break;
        if (answer == YesNo::yes) {
          cls(c);
          select_pages(c, 0, 0);
          set_colors(c, 7, 0, 0);
          return;
        }
      }
    }
  }
}

}  // namespace stelvan
