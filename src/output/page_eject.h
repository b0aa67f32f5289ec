// Counting the lines of the current printed page and ejecting full pages.
#pragma once
#include <climits>

#include "runtime/run_state.h"

namespace stelvan {

// Whether page format control is on: the page format code is the form feed.
inline bool page_format_control(const RunState& s) {
  return s.page_eject_code.size() == 1 && s.page_eject_code[0] == '\f';
}

// page_advance for the counts that fill the page or set its length, or without page
// format control.
int page_advance_fully(Ctx& c, int count);

// Adds count lines to the page; ejects it (form feed and line end) when it is full.
// Returns the lines left on the page. 256 forces a new page. Called for every line or
// run of lines: the count that leaves the page unfilled is taken inline.
inline int page_advance(Ctx& c, int count) {
  RunState& s = c.st;
  if (page_format_control(s) && s.printable_lines >= 1 &&
      count < s.printable_lines - s.page_line_count) {
    s.page_line_count += count;
    return s.printable_lines - s.page_line_count;
  }
  return page_advance_fully(c, count);
}

// How many lines page_advance can count one by one before one of them ejects the page
// (a large number while page format control is off).
inline int lines_before_eject(const RunState& s) {
  if (!page_format_control(s)) return INT_MAX;
  // A count of 0 or less is made 60 at the next page_advance.
  if (s.printable_lines < 1) return 0;
  const int left = s.printable_lines - s.page_line_count - 1;
  return left > 0 ? left : 0;
}

}  // namespace stelvan
