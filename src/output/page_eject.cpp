// Page eject accounting: the one place that sends the form feed.
#include "output/page_eject.h"

#include "output/listing_channel.h"

namespace stelvan {

int page_advance_fully(Ctx& c, int count) {
  RunState& s = c.st;
  if (page_format_control(s)) {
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

}  // namespace stelvan
