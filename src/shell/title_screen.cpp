// Title screen: fourteen centred lines (title on row 3, version line on row 4) and the
// pause key notice, shown for four seconds.
#include "shell/title_screen.h"

#include <algorithm>
#include <array>

#include "runtime/console.h"
#include "runtime/events.h"
#include "shell/pause.h"

namespace stelvan {

void show_title_screen(Ctx& c, const std::string& title, const std::string& version,
                       const std::string& release_date) {
  bool monochrome = c.st.monochrome_display != 0;
  if (monochrome)
    select_pages(c, 0, 0);
  else
    select_pages(c, 2, 0);
  std::array<std::string, 15> title_lines{};  // lines 1 to 14
  title_lines[3] = title;
  title_lines[4] = "Version " + version + "   " + release_date;
  cls(c);
  for (int i = 1; i <= 14; ++i) {
    const std::string& line = title_lines[i];
    if (!line.empty()) {
      int col = (80 - static_cast<int>(line.size())) / 2;  // floor: lengths are at most 80 here
      locate(c, c.io.screen.cursor_row(), std::max(col, 1));
    }
    print_line(c, line);
  }
  show_pause_key_notice(c);
  if (!monochrome) select_pages(c, 2, 2);
  wait_seconds(c, 4);
  // After a pause during the wait this is page 0, where the pause screen left the program.
  cls(c);
  select_pages(c, 0, 0);
}

}  // namespace stelvan
