// Source lines turned into printed listing lines: tab expansion, masking of control
// codes, wrapping of long lines, line-count headers and banners.
#pragma once
#include <string>
#include <string_view>

#include "runtime/run_state.h"

namespace stelvan {

// True when the main file is a DOS command file (extension .BAT, in any case): its lines
// show the page format code. (Nothing to do with batch mode.)
bool main_file_is_bat(const RunState& s);
// The line as it is printed: tabs expanded, control codes masked, and in the lines of
// a .BAT main file the page format code made visible (see LinePreparer).
std::string prepare_line(Ctx& c, std::string text);

// current_line printed for the file at include_level, then the page kept in order.
void print_listing_line(Ctx& c);
// The page work after a listing line: the line counted, and a line-count header when
// it has filled the page.
void count_listing_line(Ctx& c);

// A text printed in width columns: whole when it fits, otherwise cut into pieces of
// width characters, each closed by "|". The text may be given in pieces of any size:
// only what the next decision needs is kept back (up to width + 1 bytes to see whether
// it fits, then the piece and the word carried into it, less than width).
class TextPrinter {
 public:
  TextPrinter(Ctx& c, int width);
  void put(std::string_view text);
  void put_blanks(size_t n);
  // The last bytes of the text: the rest is printed and the page counts the pieces.
  void finish(std::string_view text);

 private:
  void start_wrapping();
  void print_wrapped(std::string_view text, bool last);
  size_t print_piece(std::string_view text);

  Ctx& c_;
  int width_;
  size_t fits_;  // the longest text printed whole
  bool wrapping_ = false;
  int count_ = 0;     // pieces printed plus one
  std::string held_;  // bytes kept back until the next decision can be made
};

// print_text for a whole text (see TextPrinter).
void print_text(Ctx& c, std::string_view text, int width);
void print_banner(Ctx& c, std::string_view title, std::string_view name, int bar_code, int width,
                  bool top_bar);

}  // namespace stelvan
