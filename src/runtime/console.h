// Screen output of the program: positions, colours, pages and text on the active
// page. Every output first looks for a pending Ctrl+Break.
#pragma once
#include <string>
#include <string_view>

#include "runtime/run_state.h"

namespace stelvan {

void cls(Ctx& c);
void locate(Ctx& c, int row, int col);
void print(Ctx& c, std::string_view text);
// The text followed by a line break.
void print_line(Ctx& c, std::string_view text = {});
// Writes at (row, col) and ends the line.
void print_at(Ctx& c, int row, int col, std::string_view text);
void set_colors(Ctx& c, int foreground, int background, int border);
void select_pages(Ctx& c, int active, int visible);
void beep(Ctx& c);
// Characters of the active page read back from the screen.
std::string screen_text(Ctx& c, int row, int col, int length);
// Output that never stops for Ctrl+Break (the last words of the program).
void raw_print_line(Ctx& c, std::string_view text);

// "Selected Printer : " and the last 58 characters of the device name, centred on row 2.
void show_printer_title(Ctx& c, std::string_view device_name);

}  // namespace stelvan
