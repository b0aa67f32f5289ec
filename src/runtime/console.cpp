// Screen output helpers over the active display page.
#include "runtime/console.h"

#include "runtime/events.h"
#include "runtime/line_input.h"
#include "text/text_ops.h"

namespace stelvan {

void cls(Ctx& c) {
  check_break(c);
  c.io.screen.clear();
}

void locate(Ctx& c, int row, int col) {
  c.io.screen.locate(row, col);
}

void print(Ctx& c, std::string_view text) {
  // A pending break throws ProgramEnd here, before any of the text reaches the screen.
  check_break(c);
  c.io.screen.write(text);
}

void print_line(Ctx& c, std::string_view text) {
  print(c, text);
  c.io.screen.line_end();
}

void print_at(Ctx& c, int row, int col, std::string_view text) {
  locate(c, row, col);
  print_line(c, text);
}

void set_colors(Ctx& c, int foreground, int background, int border) {
  c.io.screen.set_colors(foreground, background, border);
}

void select_pages(Ctx& c, int active, int visible) {
  c.io.screen.set_pages(active, visible);
}

void beep(Ctx& c) {
  ring_bell(c);
}

std::string screen_text(Ctx& c, int row, int col, int length) {
  std::string out;
  const Screen& s = c.io.screen;
  // Stops at the last column, so the result can be shorter than length.
  for (int i = 0; i < length && col + i <= Screen::kCols; ++i)
    out += static_cast<char>(s.char_at(s.active_page(), row, col + i));
  return out;
}

// Bypasses print because a break stays pending once set, and check_break would throw ProgramEnd
// again.
void raw_print_line(Ctx& c, std::string_view text) {
  c.io.screen.write(text);
  c.io.screen.line_end();
}

void prompt_row(Ctx& c, int& row, int mode) {
  if (mode == 0) {
    // row is the caller's variable, so the 22 is seen there too.
    if (row < 1 || row > 23) row = 22;
    locate(c, row, 1);
    print(c, blanks(80));
    locate(c, row, 1);
    return;
  }
  if (mode == 1) {
    // Drops keys typed ahead, so an earlier Enter cannot answer; a wrong key beeps and asks again.
    flush_keyboard(c);
    for (;;) {
      beep(c);
      prompt_row(c, row, 0);
      locate(c, row, 28);
      print(c, " 'CR'  TO CONTINUE ");
      KeyPress k = wait_key(c);
      print_line(c, key_text(k));
      if (k.ch == 13) return;
    }
  }
  // Any other mode ends the run with a failure status.
  cls(c);
  print_at(c, 12, 20, "improper function");
  wait_seconds(c, 6);
  throw ProgramEnd{kStatusFailed};
}

void show_printer_title(Ctx& c, std::string_view device_name) {
  std::string line = "Selected Printer : " + last_chars(device_name, 58);
  // The prefix has 19 characters, so a 58-character name gives 77: (80 - 77) / 2 = 1.5 rounds to
  // column 2.
  long col = round_half_even((80.0 - static_cast<double>(line.size())) / 2);
  locate(c, 2, static_cast<int>(col));
  print_line(c, line);
}

}  // namespace stelvan
