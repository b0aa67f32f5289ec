// Listing lines byte for byte: tabs, masking, wrapping, page ejects, headers, banners.
#include "listing/listing_pages.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "output/listing_channel.h"
#include "output/output_setup.h"
#include "output/page_eject.h"
#include "runtime/traps.h"
#include "shell/error_report.h"
#include "shell/startup.h"
#include "support/listing_start.h"
#include "support/machine.h"
#include "support/process.h"

namespace stelvan {
namespace {

// The tests drive the code that turns source lines into printed listing lines and compare the
// captured printer's bytes with text spelled out in full. Most run on a fixture whose listing is
// already started with a page 96 columns wide and 60 lines long; its helper prepares, counts and
// prints one line as the listing loop would. The page position lives in the run state, so a test
// sets the fields there first, prints, and then checks both the bytes and the line count left
// behind. The last two tests build their own context to exercise page counting and tab expansion
// apart from the rest.
const std::string kStamp = "09-23-1992 10:15:30";
const std::string kEject = "\f\r\n";

std::string bar(int code, int width = 96) {
  return std::string(static_cast<size_t>(width), static_cast<char>(code)) + "\r\n";
}

// A wrapped piece is padded with blanks to one column less than the width, then closed by the bar,
// so 80 characters get 15 blanks and the bar stands in column 96.
std::string piece(const std::string& text, int width = 96) {
  std::string p = text;
  p.resize(static_cast<size_t>(width - 1), ' ');
  return p + "|\r\n";
}

class ListingPages : public ::testing::Test {
 protected:
  // A failed assertion here keeps the test body from running on a listing that did not start.
  void SetUp() override { ASSERT_EQ(test::start_listing(c, 96, 60, "C:\\PROG.BAS"), 0); }
  std::string printed() {
    listing_flush(c);
    return *m.printer;
  }
  // The count is raised before printing because a header that follows a full page shows it: after
  // the fifth line it must read 5, not 4.
  void list_line(const std::string& line) {
    c.st.current_line = prepare_line(c, line);
    c.st.lines_read[c.st.include_level] += 1;
    print_listing_line(c);
  }
  // The machine must be declared before the context, whose initializer uses its io; members are
  // built in declaration order.
  test::TestMachine m;
  Ctx c{m.io, RunState{}};
};

// With the top bar a banner takes four lines (bar, text, bar, blank); without it three, which
// brings the page count to 7.
TEST_F(ListingPages, BannersWithAndWithoutTopBar) {
  print_banner(c, "LISTING", "C:\\PROG.BAS", 240, 96, true);
  EXPECT_EQ(c.st.page_line_count, 4);
  print_banner(c, " Line Count  57 ", "C:\\PROG.BAS", 197, 96, false);
  EXPECT_EQ(c.st.page_line_count, 7);
  EXPECT_EQ(printed(), bar(240) + "LISTING [ C:\\PROG.BAS ] " + kStamp + "\r\n" + bar(240) +
                           "\r\n" + " Line Count  57  [ C:\\PROG.BAS ] " + kStamp + "\r\n" +
                           bar(197) + "\r\n");
}

TEST_F(ListingPages, BannerNameIsCutFromTheLeftToFillTheWidth) {
  std::string name = "C:\\" + std::string(70, 'D') + "\\PROG.BAS";
  print_banner(c, "LISTING", name, 240, 96, true);
  std::string out = printed();
  // The text begins at offset 98, after the bar's 96 characters and its line end. The title,
  // brackets and stamp take 10 + 3 + 19 = 32 columns, so the last 64 characters of the name
  // remain.
  std::string text_line = out.substr(98, out.find("\r\n", 98) - 98);
  EXPECT_EQ(text_line.size(), 96u);
  EXPECT_EQ(text_line, "LISTING [ " + name.substr(name.size() - 64) + " ] " + kStamp);
}

// The fixed parts alone need 32 columns, one more than the 31 given, so nothing is left for the
// name and error 5 is raised.
TEST_F(ListingPages, BannerWiderThanThePageIsIllegalFunctionCall) {
  try {
    print_banner(c, "LISTING", "X", 240, 31, true);
    FAIL();
  } catch (const BasicError& e) {
    EXPECT_EQ(e.number, 5);
  }
}

// Tab stops, masking and the form feed marker for each kind of page format code: the
// form feed (format control on), none (off), and another code of a hand-edited file.
TEST_F(ListingPages, PrepareLineForEachPageFormatCode) {
  const std::string ff = " >>> FormFeed <<< ";
  struct Case {
    const char* extension;
    // A tab fills up to the next multiple of eight: seven characters get one blank, eight get
    // eight. A masked code still holds one column, so Escape and a tab give "#" and seven blanks.
    // The line feed and codes from 127 up pass unchanged.
    std::string eject, in, out;
  } cases[] = {
      {".BAS", "\f", "A\tB", "A       B"},
      {".BAS", "\f", "1234567\tX", "1234567 X"},
      {".BAS", "\f", "12345678\tX", "12345678        X"},
      {".BAS", "\f", "\t\tX", std::string(16, ' ') + "X"},
      {".BAS", "\f", "\t", std::string(8, ' ')},
      {".BAS", "\f", "no tabs", "no tabs"},
      {".BAS", "\f", std::string("a\x00\x07\x1b\x1f\nb\x7f\xB3\xC5\xFF", 11),
       "a####\nb\x7f\xB3\xC5\xFF"},
      {".BAS", "\f", "\x1b\tX", "#       X"},
      {".BAS", "\f", "x\fy", "x#y"},
      {".BAT", "\f", "ECHO\fX", "ECHO" + ff + "X"},
      {".bat", "\f", "ECHO\fX", "ECHO" + ff + "X"},
      // Tab columns are counted before the marker is put in.
      {".BAT", "\f", "\f\tX\f", ff + "       X" + ff},
      {".BAT", "\f", "\x1b", "#"},
      {".BAS", "", "x\fy\x1b\tz", "x\fy#    z"},
      {".BAT", "", "ECHO\fX", "ECHO\fX"},
      // Another code: the form feed passes, the code is masked like any control code
      // and becomes the marker in a batch file only.
      {".BAS",
       "\x1b"
       "E",
       "x\fy\x1b"
       "E\tz",
       "x\fy#E   z"},
      {".BAT",
       "\x1b"
       "E",
       "ECHO\x1b"
       "EX\f",
       "ECHO" + ff + "X\f"},
      {".BAT",
       "\x1b"
       "E",
       "\x1b\x1b"
       "E\x1b",
       "#" + ff + "#"},
      {".BAT",
       "\x1b"
       "E",
       "\tA\x1b"
       "E\tB",
       "        A" + ff + "     B"},
  };
  for (const auto& t : cases) {
    c.st.source_extension = t.extension;
    c.st.page_eject_code = t.eject;
    EXPECT_EQ(prepare_line(c, t.in), t.out)
        << t.extension << " " << ::testing::PrintToString(t.eject) << " "
        << ::testing::PrintToString(t.in);
  }
}

TEST_F(ListingPages, ALineOfExactlyThePageWidthIsNotWrapped) {
  // A value other than the starting one keeps the first wrapped line from ejecting the page, so
  // only the wrapping shows in the output.
  c.st.lines_left_seen = 50;
  std::string exact(96, 'x');
  list_line(exact);
  list_line(exact + "y");
  EXPECT_EQ(printed(),
            exact + "\r\n" + piece(std::string(80, 'x')) + piece(std::string(16, 'x') + "y"));
}

TEST_F(ListingPages, TheFirstWrappedLineStartsANewPage) {
  list_line(std::string(97, 'x'));
  EXPECT_EQ(printed(), kEject + piece(std::string(80, 'x')) + piece(std::string(17, 'x')));
  // 2 pieces: 3 lines counted by print_text and 1 by print_listing_line.
  EXPECT_EQ(c.st.page_line_count, 4);
}

TEST_F(ListingPages, AShortWordIsCarriedIntoThePiece) {
  c.st.lines_left_seen = 50;
  // 80 characters, then the word "carried" and a blank that begins the next piece.
  std::string head = std::string(79, 'a') + " ";
  // The first piece grows to 80 + 7 = 87 characters, and the blank after the word opens the second
  // piece.
  std::string line = head + "carried" + " rest of the line that is long enough to wrap";
  list_line(line);
  EXPECT_EQ(printed(),
            piece(head + "carried") + piece(" rest of the line that is long enough to wrap"));
}

// Twenty characters of the word lie beyond the cut at 80. Carrying them would need 100 columns, so
// the piece ends at the cut and the next one starts there.
TEST_F(ListingPages, AWordOfFifteenOrMoreIsNotCarried) {
  c.st.lines_left_seen = 50;
  std::string head(80, 'a');
  std::string line = head + std::string(20, 'W') + " end";
  list_line(line);
  EXPECT_EQ(printed(), piece(head) + piece(std::string(20, 'W') + " end"));
}

// The remaining 120 are cut at 80 again, and the last 40 follow as a piece of their own.
TEST_F(ListingPages, ARunOfMinusSignsIsPrintedCompletely) {
  c.st.lines_left_seen = 50;
  list_line(std::string(200, '-'));
  EXPECT_EQ(printed(), piece(std::string(80, '-')) + piece(std::string(80, '-')) +
                           piece(std::string(40, '-')));
}

// The cut falls inside "abcdefgh", whose last five letters are carried to complete it. The
// semicolon ends the word and opens the next piece with the 64 letters after it.
TEST_F(ListingPages, AHundredFiftyCharacterLine) {
  c.st.lines_left_seen = 50;
  std::string first = std::string(76, 'p') + " abc";  // 80 characters
  std::string line = first + "defgh" + ";" + std::string(64, 'q');
  ASSERT_EQ(line.size(), 150u);
  list_line(line);
  EXPECT_EQ(printed(), piece(first + "defgh") + piece(";" + std::string(64, 'q')));
}

TEST_F(ListingPages, AFullPageIsEjectedAndTheNextBeginsWithALineCountHeader) {
  c.st.printable_lines = 5;
  c.st.lines_left_seen = 50;
  for (int i = 1; i <= 6; ++i) list_line("L" + std::to_string(i));
  EXPECT_EQ(printed(), "L1\r\nL2\r\nL3\r\nL4\r\nL5\r\n" + kEject +
                           " Line Count  5  [ C:\\PROG.BAS ] " + kStamp + "\r\n" + bar(197) +
                           "\r\n" + "L6\r\n");
  // The header's text, bar and blank line count towards the new page, so with L6 the count is 3 +
  // 1.
  EXPECT_EQ(c.st.page_line_count, 4);
}

// An empty eject code suppresses the header as well as the form feed, and the wrapped line does
// not start a new page either.
TEST_F(ListingPages, WithPageFormatControlOffNothingIsEjected) {
  c.st.page_eject_code = "";
  c.st.printable_lines = 5;
  for (int i = 1; i <= 7; ++i) list_line("L" + std::to_string(i));
  list_line(std::string(97, 'z'));
  std::string expected;
  for (int i = 1; i <= 7; ++i) expected += "L" + std::to_string(i) + "\r\n";
  expected += piece(std::string(80, 'z')) + piece(std::string(17, 'z'));
  EXPECT_EQ(printed(), expected);
}

TEST(PageAdvance, CountsEjectsAndReturnsLinesLeft) {
  test::TestMachine m;
  Ctx c{m.io, RunState{}};
  init_shared_constants(c);
  install_trap(c, general_error_trap);
  ASSERT_EQ(open_listing_channel(c, "lpt1:"), 0);
  c.st.printable_lines = 60;
  EXPECT_EQ(page_advance(c, 59), 1);
  EXPECT_EQ(page_advance(c, 1), 60);  // full: ejected, the count starts again
  EXPECT_EQ(page_advance(c, 0), 60);
  c.st.page_line_count = 60;  // banners brought the page to full
  // Adding no lines still checks for a full page, so this call ejects and returns a whole page.
  EXPECT_EQ(page_advance(c, 0), 60);
  c.st.printable_lines = 0;
  EXPECT_EQ(page_advance(c, 1), 59);
  // A page length of 0 is replaced by 60 before counting, which is why one line leaves 59.
  EXPECT_EQ(c.st.printable_lines, 60);
  listing_flush(c);
  EXPECT_EQ(*m.printer, kEject + kEject);
  c.st.page_eject_code = "";
  EXPECT_EQ(page_advance(c, 256), 57);
  // The count and the returned lines left still add up to the page length, 3 + 57 = 60.
  EXPECT_EQ(c.st.page_line_count, 3);
}

// Line preparation agrees with GNU expand on every line of the corpus that holds only
// printable characters and tabs.
TEST(PrepareLine, TabsAgreeWithGnuExpandOnTheCorpus) {
  std::string corpus = test::corpus_folder();
  if (corpus.empty() || test::run_process({"expand", "--version"}).status != 0)
    GTEST_SKIP() << "corpus or expand not available";
  std::string lines;
  for (auto& entry : std::filesystem::recursive_directory_iterator(corpus)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      // Only lines with a tab qualify, and one byte outside printable ASCII rules a line out,
      // since control codes are masked here but not by expand.
      bool plain = line.find('\t') != std::string::npos;
      for (unsigned char ch : line) plain = plain && (ch == '\t' || (ch >= 32 && ch < 127));
      if (plain) lines += line + "\n";
    }
  }
  ASSERT_FALSE(lines.empty());
  // All lines go through a single expand run, so its output is matched with the input line by
  // line.
  test::ProcessResult expand = test::run_process({"expand", "-t8"}, lines);
  ASSERT_EQ(expand.status, 0) << expand.err;
  std::istringstream want(expand.out), have(lines);
  std::string w, h;
  test::TestMachine m;
  Ctx c{m.io, RunState{}};
  init_shared_constants(c);
  int count = 0;
  while (std::getline(have, h) && std::getline(want, w)) {
    ASSERT_EQ(prepare_line(c, h), w) << h;
    ++count;
  }
  EXPECT_GT(count, 100);
}

}  // namespace
}  // namespace stelvan
