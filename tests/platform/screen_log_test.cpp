// The screen log: a marker line with the visible page's cursor, then its 25 rows as UTF-8.
#include "platform/screen_log.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/screen.h"
#include "support/host_files.h"

namespace stelvan {
namespace {

// Appends screens to a log file and reads the file back line by line. Each append adds 26 lines, a
// marker and 25 rows, so row n of the first screen is at index n and row n of the second at 26 +
// n.
class ScreenLogTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(tmp.path().empty()); }

  std::vector<std::string> lines() const {
    std::string all = test::read_file(path_);
    EXPECT_TRUE(all.empty() || all.back() == '\n');
    std::vector<std::string> out;
    size_t start = 0;
    // Only text ended by a newline becomes a line, so no empty entry follows the last one.
    for (size_t nl; (nl = all.find('\n', start)) != std::string::npos; start = nl + 1)
      out.push_back(all.substr(start, nl - start));
    return out;
  }

  test::TempFolder tmp;
  std::string path_ = tmp.at("screen.log");
};

// Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx), so a box character of three
// bytes counts once.
size_t glyph_count(const std::string& utf8) {
  size_t n = 0;
  for (unsigned char c : utf8)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

TEST_F(ScreenLogTest, AppendsTheVisiblePage) {
  Screen screen;
  screen.set_pages(1, 1);
  screen.clear();
  screen.locate(1, 1);
  screen.write("\xC9\xCD\xBB Paused");
  screen.set_pages(0, 0);
  screen.clear();
  screen.locate(3, 5);
  screen.write("page zero");
  // The marker must show page 0's own cursor, column 14 after nine characters from column 5, and
  // not the position set next on page 1.
  screen.set_pages(1, 0);  // page 1 written, page 0 shown
  screen.locate(7, 2);

  ScreenLog log(path_);
  ASSERT_TRUE(log.append(screen));
  screen.set_pages(1, 1);
  ASSERT_TRUE(log.append(screen));

  std::vector<std::string> got = lines();
  ASSERT_EQ(got.size(), 52u);
  EXPECT_EQ(got[0], "@@ screen row=3 col=14 visible=0 active=1");
  EXPECT_EQ(got[3], "    page zero" + std::string(67, ' '));
  EXPECT_EQ(got[26], "@@ screen row=7 col=2 visible=1 active=1");
  EXPECT_EQ(got[27], "╔═╗ Paused" + std::string(70, ' '));
  for (size_t i : {1u, 25u, 28u, 51u}) EXPECT_EQ(glyph_count(got[i]), 80u) << "line " << i;
}

TEST_F(ScreenLogTest, ControlBytesShowAsTheirPictures) {
  Screen screen;
  // The length is given because the literal holds a NUL, which would otherwise end the string.
  screen.write(std::string("\x01\x00\x7f", 3));
  ScreenLog log(path_);
  ASSERT_TRUE(log.append(screen));
  std::vector<std::string> got = lines();
  ASSERT_EQ(got.size(), 26u);
  // Seven bytes: three for each picture and one for the blank that stands for NUL.
  EXPECT_EQ(got[1].substr(0, 7), "☺ ⌂");
}

TEST_F(ScreenLogTest, UnwritablePathIsReported) {
  ScreenLog log(tmp.at("missing/screen.log"));
  EXPECT_FALSE(log.append(Screen{}));
}

}  // namespace
}  // namespace stelvan
