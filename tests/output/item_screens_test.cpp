// The item screens of the setup: printer choice, paper width, paper length, and the
// lines-per-inch switch, each with its main paths and its refusals.
#include <gtest/gtest.h>

#include <string>

#include "output/paper_length.h"
#include "output/paper_width.h"
#include "output/printer_choice.h"
#include "output/setup_fixture.h"
#include "shell/pause.h"

namespace stelvan {
namespace {

using test::row_with;

// Scripted keys drive the item screens, and the tests compare what was on the screen at each key
// with the rows, pages and results expected. A test calls keys() first and then the screen
// function; seen[i] is the screen that key i answered, and rows[22] is its row 22. The choices
// come back as return values or in c.st, while m.io.screen tells what the function leaves behind.
// The line switch is the exception: it asks nothing and works on c.st alone.
class ItemScreens : public test::SetupTest {};

TEST_F(ItemScreens, PrinterMenuIsComposedOnPageTwoAndLeavesPageZeroInGrey) {
  auto watch = keys("2y");
  choose_printer(c);
  // An ASSERT, because a shorter record would make the seen[1] below read past its end.
  ASSERT_EQ(watch->seen.size(), 2u);
  const auto& menu = watch->seen[0];
  EXPECT_EQ(menu.visible, 2);
  EXPECT_EQ(menu.active, 2);
  EXPECT_EQ(menu.foreground, 15);
  EXPECT_EQ(menu.rows[9], row_with({{20, "  1 : Line Printer     :  LPT1:"}}));
  EXPECT_EQ(menu.rows[11], row_with({{20, "  2 : Line Printer     :  LPT2:"}}));
  EXPECT_EQ(menu.rows[13], row_with({{20, "  3 : Line Printer     :  LPT3:"}}));
  EXPECT_EQ(menu.rows[15], "");
  EXPECT_EQ(menu.rows[22], " WHICH PRINTER ?    ENTER CHOICE");
  EXPECT_EQ(watch->seen[1].rows[22], "lpt2:  selected    Is this the correct printer ? Y('cr')/N");
  EXPECT_EQ(watch->seen[1].rows[23], "");
  EXPECT_EQ(c.st.printer_device, "lpt2:");
  // The number differs by screen: 62502 here, 51502 after the paper width and 61502 after the
  // paper length.
  EXPECT_EQ(c.st.checkpoint_number, 62502);
  // The caller must get page 0 back, active and visible, in grey on black, and page 2 must be
  // blank so that no menu text is left for the next screen composed there.
  EXPECT_EQ(m.io.screen.active_page(), 0);
  EXPECT_EQ(m.io.screen.visible_page(), 0);
  EXPECT_EQ(m.io.screen.foreground(), 7);
  EXPECT_EQ(m.io.screen.background(), 0);
  EXPECT_TRUE(test::page_blank(m.io.screen, 2));
}

// Enter means yes at the confirmation but chooses nothing at the menu. At the confirmation a digit
// is just another wrong key: in "2x?2y" the second 2 repeats the question and y accepts the first.
// In the last case ten keys are refused before the 3, so the menu asks 11 times.
TEST_F(ItemScreens, PrinterMenuKeys) {
  struct Case {
    std::string keys;
    std::string device;
    size_t menus;  // times the question of the menu was asked
  };
  const Case cases[] = {
      {"1y", "lpt1:", 1},
      {"2Y", "lpt2:", 1},
      {"3\r", "lpt3:", 1},
      {"2n3y", "lpt3:", 2},  // N shows the menu again
      {"2N1\r", "lpt1:", 2},
      {"2x?2y", "lpt2:", 1},           // other keys only repeat the question
      {"0456789a\r 3y", "lpt3:", 11},  // no other entry can be chosen
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.keys);
    auto watch = keys(k.keys);
    // Preset to a value no case expects, so a device left by the case before cannot pass for this
    // one's result.
    c.st.printer_device = "unset";
    choose_printer(c);
    EXPECT_EQ(c.st.printer_device, k.device);
    EXPECT_EQ(watch->seen.size(), k.keys.size());  // every key taken, none left over
    size_t menus = 0;
    for (const auto& seen : watch->seen)
      if (seen.rows[22] == " WHICH PRINTER ?    ENTER CHOICE") ++menus;
    EXPECT_EQ(menus, k.menus);
  }
}

TEST_F(ItemScreens, PaperWidthScreenLayout) {
  auto watch = keys("2xy");
  EXPECT_EQ(choose_paper_width(c, "lpt1:", 0), 80);
  ASSERT_EQ(watch->seen.size(), 3u);
  const auto& menu = watch->seen[0];
  EXPECT_EQ(menu.visible, 2);
  EXPECT_EQ(menu.rows[2], row_with({{28, "Selected Printer : lpt1:"}}));
  EXPECT_EQ(menu.rows[6], row_with({{10, "  1  :  Full 14 inch  Wide Paper     132 Char / Line"}}));
  EXPECT_EQ(menu.rows[8], row_with({{10, "  2  :  Letter Paper (9.5 Inch Wide)  80 Char / Line"}}));
  EXPECT_EQ(menu.rows[10],
            row_with({{10, "  3  :  11 Inch Wide Paper            96 Char / Line"}}));
  EXPECT_EQ(menu.rows[12], row_with({{10, "  4  :              Other Paper Width"}}));
  EXPECT_EQ(menu.rows[22], "ENTER PAPER NUMBER");
  // The prompt fills columns 1 to 18, so the answer is typed at column 20, after one blank.
  EXPECT_EQ(menu.cursor_col, 20);
  const std::string question = " Page Width =  80  Chars.  Is This Correct ? - Y('CR')/N";
  EXPECT_EQ(watch->seen[1].rows[22], question);
  EXPECT_EQ(watch->seen[2].rows[22], question);  // asked again after the x
  EXPECT_EQ(c.st.checkpoint_number, 51502);
  EXPECT_EQ(m.io.screen.visible_page(), 0);
  EXPECT_TRUE(test::page_blank(m.io.screen, 2));
}

// The name has 3 + 60 + 9 = 72 characters, of which the last 58 are shown. With the 19 of
// "Selected Printer : " the title is 77 long and runs from column 2 to 78, so it stays on one row
// and keeps the file name at the end of the path.
TEST_F(ItemScreens, PaperWidthTitleShowsTheLastCharactersOfALongDeviceName) {
  std::string name = "C:\\" + std::string(60, 'A') + "\\LIST.TXT";
  auto watch = keys("1y");
  choose_paper_width(c, name, 0);
  EXPECT_EQ(watch->seen[0].rows[2],
            row_with({{2, "Selected Printer : " + name.substr(name.size() - 58)}}));
}

// A typed width is read as a number with leading blanks and trailing text ignored, then rounded
// with halves going to the even neighbour: 99.5 and 100.5 both give 100. The result must lie from
// 1 to 256. A refused number or an N goes back to the menu, not to the number prompt.
TEST_F(ItemScreens, PaperWidthKeys) {
  struct Case {
    std::string keys;
    int width;
    size_t menus;  // times the menu asked for a paper number
  };
  // Four hundred digits exceed the range of a double, so this entry tests a number that overflows
  // while it is read, not just one above 256.
  const std::string many_nines(400, '9');
  const Case cases[] = {
      {"1y", 132, 1},
      {"2\r", 80, 1},
      {"3Y", 96, 1},
      {"4100\ry", 100, 1},
      {"4 99.5\ry", 100, 1},
      {"4100.5\ry", 100, 1},
      {"4256\ry", 256, 1},
      {"41\ry", 1, 1},
      {"4 72 chars\r\r", 72, 1},
      // refused: the screen starts over, then the letter width is taken
      {"\r2y", 80, 2},
      {"02y", 80, 2},
      {"52y", 80, 2},
      {"x2y", 80, 2},
      {"40\r2y", 80, 2},
      {"4-5\r2y", 80, 2},
      {"4257\r2y", 80, 2},
      {"4abc\r2y", 80, 2},
      {"4\r2y", 80, 2},
      {"440000\r2y", 80, 2},
      {"4" + many_nines + "\r2y", 80, 2},
      {"1n2y", 80, 2},
      {"4100\rN2y", 80, 2},
  };
  for (const Case& k : cases) {
    // Cut to 20 characters, or the case of 400 nines would flood the trace.
    SCOPED_TRACE(k.keys.substr(0, 20));
    auto watch = keys(k.keys);
    EXPECT_EQ(choose_paper_width(c, "lpt1:", 0), k.width);
    EXPECT_EQ(watch->seen.size(), k.keys.size());  // every key taken, none left over
    size_t menus = 0;
    // Row 6 holds the menu's first choice, so asking for it to be filled counts only prompts that
    // have the whole menu above them.
    for (const auto& seen : watch->seen)
      if (seen.rows[22] == "ENTER PAPER NUMBER" && !seen.rows[6].empty()) ++menus;
    EXPECT_EQ(menus, k.menus);
  }
}

// Key 0 is the menu's 4, keys 1 to 3 are the digits, key 4 is Enter and key 5 the y. So seen[1] is
// the number prompt before any digit, and seen[5] the confirmation.
TEST_F(ItemScreens, TypedWidthIsAskedOnRowTwentyTwoWithoutQuestionMark) {
  auto watch = keys("4100\ry");
  EXPECT_EQ(choose_paper_width(c, "lpt1:", 0), 100);
  EXPECT_EQ(watch->seen[1].rows[22], "ENTER PRINTED PAGE WIDTH IN CHARS");
  EXPECT_EQ(watch->seen[5].rows[22], " Page Width =  100  Chars.  Is This Correct ? - Y('CR')/N");
}

TEST_F(ItemScreens, EscapeInATypedWidthOrLengthPausesOnceTheLineIsFinished) {
  // Escape while the number is typed: the number goes on to its Enter on page 2, where
  // its prompt is; then the pause screen takes "c", and the confirmation is asked on
  // page 0, which continuing shows.
  struct Case {
    const char* name;
    char entry;
    // A plain function pointer gives both screens one signature; the lambdas capture nothing, so
    // they convert to it, and they fill in the device and the lines per inch.
    int (*screen)(Ctx&);
    std::string typed_row;
    std::string confirmation;
    int result;
  } cases[] = {
      {"width", '4', [](Ctx& ctx) { return choose_paper_width(ctx, "lpt1:", 0); },
       "ENTER PRINTED PAGE WIDTH IN CHARS 100",
       " Page Width =  100  Chars.  Is This Correct ? - Y('CR')/N", 100},
      {"length", '3', [](Ctx& ctx) { return choose_paper_length(ctx, "lpt1:", 0, 6); },
       "ENTER FULL PAGE LENGTH IN LINES 100", "paperlength =  100  Is This CORRECT  Y('cr')/N",
       100},
  };
  for (const auto& t : cases) {
    SCOPED_TRACE(t.name);
    install_pause_keys(c);
    // The escape stands in a literal of its own because a hex escape takes every hex digit after
    // it: "\x1b100" would be one character. The eight keys are the entry, Escape, 1, 0, 0, Enter,
    // c for the pause screen and y for the confirmation.
    auto watch = keys(std::string(1, t.entry) + "\x1b" + "100\rcy");
    std::string typed_row;
    // Key 6 is the c. The record for that key shows the pause screen on page 1, so the finished
    // number line has to be read from page 2 at this moment, before the function goes on and
    // clears it.
    watch->before_key[6] = [&] { typed_row = m.row(22, 2); };
    EXPECT_EQ(t.screen(c), t.result);
    ASSERT_EQ(watch->seen.size(), 8u);
    const auto& pause = watch->seen[6];
    EXPECT_EQ(pause.visible, 1);
    EXPECT_EQ(pause.rows[9], "                               Program Is Paused");
    EXPECT_EQ(typed_row, t.typed_row);
    EXPECT_EQ(watch->seen[7].visible, 0);
    EXPECT_EQ(watch->seen[7].rows[22], t.confirmation);
    // The Escape must be used up by the one pause, or a later key wait could pause again.
    EXPECT_FALSE(c.st.pause_pending);
  }
}

TEST_F(ItemScreens, PaperLengthScreenLayout) {
  auto watch = keys("370\ry");
  EXPECT_EQ(choose_paper_length(c, "lpt1:", 0, 6), 70);
  const auto& menu = watch->seen[0];
  EXPECT_EQ(menu.visible, 2);
  EXPECT_EQ(menu.rows[2], row_with({{28, "Selected Printer : lpt1:"}}));
  EXPECT_EQ(menu.rows[6],
            row_with({{10, "  1  :  LETTER  PAPER   11 Inch Long   66  lines/page"}}));
  EXPECT_EQ(menu.rows[8],
            row_with({{10, "  2  :  SHORT PAPER    8.5 Inch Long   51  lines/page"}}));
  EXPECT_EQ(menu.rows[10], row_with({{10, "  3  :             OTHER PAPER SIZE"}}));
  EXPECT_EQ(menu.rows[12], row_with({{10, "  4  :     Disable Page Format Control"}}));
  EXPECT_EQ(menu.rows[22], "ENTER PAPER NUMBER");
  EXPECT_EQ(watch->seen[1].rows[20], "Answer MUST be Based on   6   lines/inch");
  EXPECT_EQ(watch->seen[1].rows[22], "ENTER FULL PAGE LENGTH IN LINES");
  EXPECT_EQ(watch->seen[4].rows[22], "paperlength =  70  Is This CORRECT  Y('cr')/N");
  EXPECT_EQ(c.st.page_eject_code, "\f");
  EXPECT_EQ(c.st.checkpoint_number, 61502);
  EXPECT_EQ(m.io.screen.visible_page(), 0);
  EXPECT_TRUE(test::page_blank(m.io.screen, 2));
}

// Without format control there is still a page length, that of the letter paper: 11 inches at 8
// lines per inch give 88. Only the eject code becomes empty.
TEST_F(ItemScreens, DisablingPageFormatControlAsksItsOwnQuestion) {
  auto watch = keys("4y");
  EXPECT_EQ(choose_paper_length(c, "lpt1:", 0, 8), 88);
  EXPECT_EQ(watch->seen[1].rows[22], "Page format control disabled -  Is This CORRECT  Y('cr')/N");
  EXPECT_EQ(c.st.page_eject_code, "");
}

// Fixed sizes are inches times lines per inch: 11 x 7 = 77 and 8.5 x 8 = 68. Halves go to the even
// neighbour, so 8.5 x 7 = 59.5 gives 60 but 8.5 x 5 = 42.5 gives 42; typed lengths round alike,
// 66.5 to 66 and 67.5 to 68. The largest length taken is 32767. After "4n1y" format control is on,
// so a disabling that was answered N leaves no trace.
TEST_F(ItemScreens, PaperLengthKeys) {
  struct Case {
    int lpi;
    std::string keys;
    int length;
    bool format_control;
  };
  const Case cases[] = {
      {6, "1y", 66, true},
      {6, "2Y", 51, true},
      {6, "4\r", 66, false},
      {8, "1y", 88, true},
      {8, "2y", 68, true},
      {8, "4y", 88, false},
      {7, "1y", 77, true},
      {7, "2y", 60, true},
      {5, "2y", 42, true},
      {6, "370\ry", 70, true},
      {6, "31000\ry", 1000, true},
      {6, "366.5\ry", 66, true},
      {6, "367.5\ry", 68, true},
      {6, "332767\ry", 32767, true},
      // refused: the screen starts over, then the letter length is taken
      {6, "\r1y", 66, true},
      {6, "01y", 66, true},
      {6, "51y", 66, true},
      {6, "30\r1y", 66, true},
      {6, "3-3\r1y", 66, true},
      {6, "3abc\r1y", 66, true},
      {6, "332768\r1y", 66, true},
      {6, "3100000\r1y", 66, true},
      {6, "4n1y", 66, true},
      {6, "2n1y", 66, true},
      {6, "1x1y", 66, true},  // other keys repeat the question
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.lpi) + " " + k.keys);
    auto watch = keys(k.keys);
    // Emptied first, so a form feed found afterwards was set by this call.
    c.st.page_eject_code = "";
    EXPECT_EQ(choose_paper_length(c, "lpt1:", 0, k.lpi), k.length);
    EXPECT_EQ(watch->seen.size(), k.keys.size());
    EXPECT_EQ(c.st.page_eject_code, k.format_control ? "\f" : "");
  }
}

// The length is scaled by new over old lines per inch and rounded to the nearest line: 55 x 8 / 6
// = 73.3 gives 73, and 73 x 6 / 8 = 54.75 gives 55 again. The two densities trade places, so a
// second switch undoes the first. When the new length is too large, all three fields must stay as
// they were, or length and density would no longer match.
TEST_F(ItemScreens, LinesPerInchSwitch) {
  struct Case {
    int length, lpi, alternate;
    int new_length, new_lpi, new_alternate;
  };
  const Case cases[] =
      {
          {66, 6, 8, 88, 8, 6},       {88, 8, 6, 66, 6, 8}, {51, 6, 8, 68, 8, 6},
          {68, 8, 6, 51, 6, 8},       {55, 6, 8, 73, 8, 6}, {73, 8, 6, 55, 6, 8},
          {30000, 6, 8, 30000, 6, 8},  // 40000 lines do not fit: nothing changes
      };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.length);
    c.st.page_length = k.length;
    c.st.lines_per_inch = k.lpi;
    c.st.alternate_lpi = k.alternate;
    switch_lines_per_inch(c);
    EXPECT_EQ(c.st.page_length, k.new_length);
    EXPECT_EQ(c.st.lines_per_inch, k.new_lpi);
    EXPECT_EQ(c.st.alternate_lpi, k.new_alternate);
  }
}

TEST_F(ItemScreens, MonochromeScreensStayOnPageZero) {
  // The literals join into six keys, two for each screen in the order of the calls below.
  auto watch = keys(
      "2y"
      "2y"
      "1y");
  c.st.monochrome_display = 10;
  choose_printer(c);
  EXPECT_EQ(choose_paper_width(c, "lpt2:", 10), 80);
  EXPECT_EQ(choose_paper_length(c, "lpt2:", 10, 6), 66);
  for (const auto& seen : watch->seen) {
    EXPECT_EQ(seen.active, 0);
    EXPECT_EQ(seen.visible, 0);
  }
  // Key 2 is the first one of the width menu; its row has the same indent as on a colour display,
  // with the 1 in column 12.
  EXPECT_EQ(watch->seen[2].rows[6].substr(0, 16), "           1  : ");
  // The other pages must stay untouched, since here everything is composed on page 0.
  for (int page = 1; page <= 3; ++page) EXPECT_TRUE(test::page_blank(m.io.screen, page));
}

}  // namespace
}  // namespace stelvan
