// Where a listing page sits on a sheet of the PDF printer: within the margins, at its
// own size where it fits, else made smaller as a whole until it does.
#include "printers/sheet_layout.h"

#include <gtest/gtest.h>

#include <cmath>

namespace stelvan {
namespace {

TEST(SheetLayout, AListingPageSitsTopLeftWithinTheMarginsScaledOnlyToFit) {
  constexpr double kMargin = 18;  // a quarter inch
  for (const char* paper : {"a4", "letter", "legal", "a5"}) {
    Sheet sheet;
    ASSERT_TRUE(find_sheet(paper, sheet));
    for (int width : {80, 96, 132, 200})
      for (int length : {51, 66, 88, 120})
        for (int lpi : {6, 8}) {
          SCOPED_TRACE(std::string(paper) + ": " + std::to_string(width) + " x " +
                       std::to_string(length) + " at " + std::to_string(lpi));
          SheetLayout l = sheet_layout(PaperSetup{length, lpi, width, {}}, sheet);
          EXPECT_EQ(l.sheet_width, sheet.width);
          EXPECT_EQ(l.sheet_height, sheet.height);
          EXPECT_EQ(l.left, kMargin);
          EXPECT_EQ(l.top, kMargin);
          EXPECT_DOUBLE_EQ(l.line_pitch, 72.0 / lpi);
          const double across = width * l.char_pitch * l.scale;
          const double down = length * l.line_pitch * l.scale;
          EXPECT_LE(l.left + across, sheet.width - kMargin + 1e-9);
          EXPECT_LE(l.top + down, sheet.height - kMargin + 1e-9);
          EXPECT_LE(l.scale, 1.0);
          // Made smaller only as far as needed: one side then meets its margins.
          if (l.scale < 1) {
            EXPECT_TRUE(std::abs(l.left + across - (sheet.width - kMargin)) < 1e-9 ||
                        std::abs(l.top + down - (sheet.height - kMargin)) < 1e-9);
          }
          EXPECT_GE(l.columns, static_cast<size_t>(width));
        }
  }
  // The pitches of the three widths, and a page that fits as it is.
  Sheet letter;
  ASSERT_TRUE(find_sheet("letter", letter));
  EXPECT_DOUBLE_EQ(sheet_layout(PaperSetup{51, 6, 80, {}}, letter).char_pitch, 7.2);
  EXPECT_DOUBLE_EQ(sheet_layout(PaperSetup{51, 6, 96, {}}, letter).char_pitch, 6);
  EXPECT_DOUBLE_EQ(sheet_layout(PaperSetup{51, 6, 132, {}}, letter).char_pitch, 72 / 17.1);
  EXPECT_EQ(sheet_layout(PaperSetup{51, 6, 80, {}}, letter).scale, 1);
  // 66 lines at 6 per inch fill a letter sheet: within the margins they are smaller.
  EXPECT_DOUBLE_EQ(sheet_layout(PaperSetup{66, 6, 80, {}}, letter).scale, 756.0 / 792);
}

TEST(SheetLayout, TheFanfoldPageIsEightAndAHalfInchesByThePageLength) {
  struct Case {
    int length, lpi, width;
    double height;
    size_t columns;
  } cases[] = {{66, 6, 80, 792, 82}, {72, 8, 132, 648, 141}, {88, 6, 96, 1056, 99}};
  for (const Case& c : cases) {
    SheetLayout l = sheet_layout(PaperSetup{c.length, c.lpi, c.width, {}}, Sheet{});
    EXPECT_EQ(l.sheet_width, 612);
    EXPECT_DOUBLE_EQ(l.sheet_height, c.height);
    EXPECT_EQ(l.left, 18);
    EXPECT_EQ(l.top, 0);
    EXPECT_EQ(l.scale, 1);
    EXPECT_EQ(l.columns, c.columns);  // as far as the sheet's right edge
  }
}

}  // namespace
}  // namespace stelvan
