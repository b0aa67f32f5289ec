// Source lines turned into printed listing lines: reading, tab expansion, masking of
// control codes, wrapping of long lines, line-count headers and banners.
#pragma once
#include <string>
#include <string_view>

#include "runtime/run_state.h"

namespace stelvan {

// The next line of input channel 1 to 10 (error 62 when it is at its end).
std::string read_source_line(Ctx& c, int channel);
// The same into a text that keeps its storage from line to line.
void read_source_line(Ctx& c, int channel, std::string& line);
// True when the channel has no character left, or the next one is code 26.
bool source_at_end(Ctx& c, int channel);
// Opens the file `path` (used unchanged) for reading as input channel 1 to 10.
void open_source(Ctx& c, const std::string& path, int channel);

// The line as it is printed: tabs expanded, control codes masked, and in the lines of
// a batch main file the page format code made visible (see LinePreparer).
std::string prepare_line(Ctx& c, std::string text);

void print_listing_line(Ctx& c);
void print_text(Ctx& c, std::string_view text, int width);
int print_wrapped(Ctx& c, std::string_view text, int width);
void print_banner(Ctx& c, std::string_view title, std::string_view name, int bar_code, int width,
                  bool top_bar);

}  // namespace stelvan
