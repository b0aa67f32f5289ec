// Appending the visible page to the screen log.
#include "platform/screen_log.h"

#include <fstream>

#include "platform/codepage.h"

namespace stelvan {

// Each call opens the log afresh, adds a marker line and the visible page's rows at its end, and
// closes it on return.
bool ScreenLog::append(const Screen& screen) {
  std::ofstream out(path_, std::ios::app | std::ios::binary);
  if (!out) return false;
  int page = screen.visible_page();
  out << "@@ screen row=" << screen.cursor_row_of(page) << " col=" << screen.cursor_col_of(page)
      << " visible=" << page << " active=" << screen.active_page() << "\n";
  for (int r = 1; r <= Screen::kRows; ++r)
    out << cp437_text_to_utf8(screen.row_text(page, r)) << "\n";
  // Flushing first lets the returned stream state reflect a failed write.
  out.flush();
  return static_cast<bool>(out);
}

}  // namespace stelvan
