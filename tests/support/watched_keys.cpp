// Keys that note the screen at each read.
#include "support/watched_keys.h"

#include "support/screen_rows.h"

namespace stelvan::test {

SeenScreen seen_screen(const Screen& screen) {
  SeenScreen v;
  v.active = screen.active_page();
  v.visible = screen.visible_page();
  // Rows count from 1, so element 0 stays empty. They come from the visible page, which can differ
  // from the active one.
  for (int r = 1; r <= Screen::kRows; ++r)
    v.rows[static_cast<size_t>(r)] = row_of(screen, v.visible, r);
  v.cursor_row = screen.cursor_row();
  v.cursor_col = screen.cursor_col();
  v.foreground = screen.foreground();
  v.background = screen.background();
  return v;
}

std::shared_ptr<KeyWatch> watch_keys(TestMachine& m, const std::string& text) {
  auto watch = std::make_shared<KeyWatch>();
  const Screen& screen = m.io.screen;
  // The callback shares ownership of the watch but holds the screen by reference, so the machine
  // must outlive it.
  m.set_keys(text).before_read = [&screen, watch](bool) {
    // Taken before the push, so the first read has index 0. The action runs after the snapshot, so
    // its screen changes show up only in a later entry.
    size_t index = watch->seen.size();
    watch->seen.push_back(seen_screen(screen));
    if (auto a = watch->before_key.find(index); a != watch->before_key.end()) a->second();
  };
  return watch;
}

}  // namespace stelvan::test
