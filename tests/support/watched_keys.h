// Keys that note what the user sees at each read (pages, rows of the visible page,
// cursor, colours) and can run an action first, such as switching a printer on between
// two answers.
#pragma once
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/screen.h"
#include "support/machine.h"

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
SeenScreen seen_screen(const Screen& screen);

// Gives the machine the keys of text ("\r" Enter) and returns what the reads saw.
std::shared_ptr<KeyWatch> watch_keys(TestMachine& m, const std::string& text);

}  // namespace stelvan::test
