// Screen pages: teletype output, the 24-row scrolling rule, pages and read-back.
#include "platform/screen.h"

#include <gtest/gtest.h>

namespace stelvan {
namespace {

// Writes to screen pages and reads back characters, colours and the cursor. Rows are compared
// through trimmed(), which drops the blanks at the end and makes a blank row an empty string. The
// tests cover wrapping, scrolling, and pages written while another is shown.
std::string trimmed(const Screen& s, int page, int row) {
  std::string t = s.row_text(page, row);
  return t.substr(0, t.find_last_not_of(' ') + 1);
}

TEST(Screen, WritesWrapAtColumnEightyAndReadBack) {
  Screen s;
  s.locate(3, 78);
  s.write("ABCD");
  EXPECT_EQ(s.char_at(0, 3, 80), 'C');
  EXPECT_EQ(s.char_at(0, 4, 1), 'D');
  EXPECT_EQ(s.cursor_row(), 4);
  EXPECT_EQ(s.cursor_col(), 2);
}

TEST(Screen, ALineEndOnRow24Or25ScrollsRowsOneTo24) {
  // From row 24 the x scrolls up to row 23. From row 25 it overwrites the s of "status" and stays,
  // since that row never scrolls; the cursor still ends on row 24.
  for (int start : {24, 25}) {
    Screen s;
    s.locate(1, 1);
    s.write("first");
    s.locate(2, 1);
    s.write("second");
    s.locate(25, 1);
    s.write("status");
    s.locate(start, 1);
    s.write("x");
    s.line_end();
    EXPECT_EQ(trimmed(s, 0, 1), "second") << start;
    EXPECT_EQ(s.cursor_row(), 24) << start;
    EXPECT_EQ(s.cursor_col(), 1);
    EXPECT_EQ(trimmed(s, 0, 25), start == 25 ? "xtatus" : "status") << start;
    EXPECT_EQ(trimmed(s, 0, 24), "") << start;
    EXPECT_EQ(trimmed(s, 0, 23), start == 24 ? "x" : "") << start;
  }
}

TEST(Screen, AFullRowFollowedByALineEndMovesDownOnce) {
  Screen s;
  s.write(std::string(80, 'a'));
  // The full row must not cost an extra line: b lands on row 2, not row 3.
  s.line_end();
  s.write("b");
  EXPECT_EQ(s.char_at(0, 2, 1), 'b');
  EXPECT_EQ(trimmed(s, 0, 3), "");
}

TEST(Screen, PagesAreWrittenOutOfSightAndEachKeepsItsCursor) {
  Screen s;
  s.set_pages(2, 0);
  s.locate(5, 10);
  s.set_colors(15, 1, 0);
  s.write("hidden");
  EXPECT_EQ(s.visible_page(), 0);
  EXPECT_EQ(trimmed(s, 0, 5), "");
  EXPECT_EQ(trimmed(s, 2, 5), "         hidden");
  // Background 1 in the high four bits, foreground 15 in the low four.
  EXPECT_EQ(s.attr_at(2, 5, 10), 0x1F);
  uint64_t before = s.change_count();
  s.write("more");  // a hidden page changes nothing that can be seen
  EXPECT_EQ(s.change_count(), before);
  s.set_pages(2, 2);
  EXPECT_GT(s.change_count(), before);
  s.set_pages(0, 0);
  EXPECT_EQ(s.cursor_row(), 1);
  s.set_pages(2, 2);
  EXPECT_EQ(s.cursor_row(), 5);
  s.clear();
  EXPECT_EQ(trimmed(s, 2, 5), "");
  EXPECT_EQ(s.cursor_col(), 1);
}

}  // namespace
}  // namespace stelvan
