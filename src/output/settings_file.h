// The settings file beside the program: six output settings between a two-line header
// and a four-line trailer, as twelve text lines.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "runtime/run_state.h"

namespace stelvan {

// operation "read" (any case): printer_device, page_length, page_width, lines_per_inch,
// alternate_lpi and page_eject_code from the file; a missing or unreadable file gives
// empty texts and zeros, and so does a value the setup screen would not take (a number
// below 1, a width above kMaxPageWidth, a page format control other than the form feed). "write":
// those values into the file; a failure is silent and leaves the previous file as it was. Any other
// word ends the program.
void settings_file(Ctx& c, const std::string& path, std::string_view operation);

// Reads or writes lines[0] to lines[count - 1] between the fixed header (the file's own
// name, the program title) and trailer (format_tag, the marker, the date and the time).
// A failing read empties every entry. The general error trap is in force afterwards.
// The first text_lines lines are texts, written so that they read back as they are
// even where they look like numbers.
void line_record_file(Ctx& c, const std::string& file_name, std::string_view operation,
                      std::vector<std::string>& lines, int count, int text_lines = 0);

}  // namespace stelvan
