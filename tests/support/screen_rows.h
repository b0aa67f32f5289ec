// Rows of the virtual screen as tests read them back: trailing blanks removed.
#pragma once
#include <initializer_list>
#include <string>
#include <utility>

#include "platform/screen.h"

namespace stelvan::test {

// Row r (1 to 25) of a page, trailing blanks removed.
std::string row_of(const Screen& screen, int page, int r);
// True when no character has been written on the page.
bool page_blank(const Screen& screen, int page);
// The prompt row of the pause screen, as read back.
extern const std::string kPausePromptRow;
// The pause screen is up on `page` and waits for its answer.
bool pause_screen_shown(const Screen& screen, int page);
// A screen row with texts at their columns (counted from 1), trailing blanks removed.
std::string row_with(std::initializer_list<std::pair<int, std::string>> texts);

}  // namespace stelvan::test
