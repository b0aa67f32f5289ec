// Page eject accounting: the one place that sends the form feed.
#include "output/page_eject.h"

#include <algorithm>
#include <climits>

#include "output/listing_channel.h"

namespace stelvan {

int page_advance(Ctx& c, int count) {
  RunState& s = c.st;
  if (s.page_eject_code == "\f") {
    s.page_line_count += count;
    if (s.printable_lines < 1) s.printable_lines = 60;
    if (s.page_line_count >= s.printable_lines) {
      listing_write(c, "\f\r\n");
      s.page_line_count = 0;
      ++s.pages_ejected;
    }
  } else {
    s.page_line_count = 3;
  }
  return s.printable_lines - s.page_line_count;
}

int lines_before_eject(const RunState& s) {
  if (s.page_eject_code != "\f") return INT_MAX;
  // A count of 0 or less is made 60 at the next page_advance.
  if (s.printable_lines < 1) return 0;
  return std::max(0, s.printable_lines - s.page_line_count - 1);
}

}  // namespace stelvan
