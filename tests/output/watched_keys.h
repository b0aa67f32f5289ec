// Keys for the screen tests of the output setup: each read notes what the user sees at
// that moment (pages, rows of the visible page, cursor, colours) and can run an action
// first, such as switching a printer on between two answers.
#pragma once
#include <array>
#include <deque>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/keyboard.h"
#include "platform/screen.h"
#include "support/machine.h"
#include "text/text_ops.h"

namespace stelvan::test {

struct SeenScreen {
  int active = 0;
  int visible = 0;
  std::array<std::string, Screen::kRows + 1> rows;  // 1 to 25, trailing blanks removed
  int cursor_row = 0;
  int cursor_col = 0;
  int foreground = 0;
  int background = 0;
};

struct KeyWatch {
  std::vector<SeenScreen> seen;                        // one per key read
  std::map<size_t, std::function<void()>> before_key;  // by the key's index
};

// What the screen shows as the program asks for a key.
inline SeenScreen seen_screen(const Screen& screen) {
  SeenScreen v;
  v.active = screen.active_page();
  v.visible = screen.visible_page();
  for (int r = 1; r <= Screen::kRows; ++r)
    v.rows[static_cast<size_t>(r)] = strip_trailing(screen.row_text(v.visible, r), " ");
  v.cursor_row = screen.cursor_row();
  v.cursor_col = screen.cursor_col();
  v.foreground = screen.foreground();
  v.background = screen.background();
  return v;
}

// Gives the machine the keys of text ("\r" Enter) and returns what the reads saw.
inline std::shared_ptr<KeyWatch> watch_keys(TestMachine& m, const std::string& text) {
  auto watch = std::make_shared<KeyWatch>();
  const Screen& screen = m.io.screen;
  m.io.keyboard.set_source(std::make_unique<ListKeySource>(keys_of(text), false, [&screen, watch] {
    size_t index = watch->seen.size();
    watch->seen.push_back(seen_screen(screen));
    if (auto a = watch->before_key.find(index); a != watch->before_key.end()) a->second();
  }));
  return watch;
}

// A screen row with texts at their columns, trailing blanks removed.
inline std::string row_with(std::initializer_list<std::pair<int, std::string>> texts) {
  std::string row(Screen::kCols, ' ');
  for (const auto& [col, text] : texts)
    row.replace(static_cast<size_t>(col - 1), text.size(), text);
  return strip_trailing(row.substr(0, Screen::kCols), " ");
}

// True when no character has been written on the page.
inline bool page_blank(const Screen& screen, int page) {
  for (int r = 1; r <= Screen::kRows; ++r)
    if (screen.row_text(page, r) != std::string(Screen::kCols, ' ')) return false;
  return true;
}

}  // namespace stelvan::test
