// Reading rows of the virtual screen back in tests.
#include "support/screen_rows.h"

#include "text/text_ops.h"

namespace stelvan::test {

// Reads rows back from the virtual screen and builds expected rows in the same form, so that both
// lose their trailing blanks and compare as plain strings.
std::string row_of(const Screen& screen, int page, int r) {
  return strip_trailing(screen.row_text(page, r), " ");
}

const std::string kPausePromptRow = std::string(29, ' ') + " Enter  s /c/ r";

bool pause_screen_shown(const Screen& screen, int page) {
  return screen.visible_page() == page &&
         row_of(screen, page, 9) == "                               Program Is Paused" &&
         row_of(screen, page, 19) == kPausePromptRow;
}

bool page_blank(const Screen& screen, int page) {
  for (int r = 1; r <= Screen::kRows; ++r)
    if (!row_of(screen, page, r).empty()) return false;
  return true;
}

std::string row_with(std::initializer_list<std::pair<int, std::string>> texts) {
  std::string row(Screen::kCols, ' ');
  // Column 1 is index 0, and a later text overwrites an earlier one where they overlap.
  for (const auto& [col, text] : texts)
    row.replace(static_cast<size_t>(col - 1), text.size(), text);
  // A text running past the right edge lengthens the row, so it is cut back to kCols.
  return strip_trailing(row.substr(0, Screen::kCols), " ");
}

}  // namespace stelvan::test
