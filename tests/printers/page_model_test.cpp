// Tests of the line printer's page model: carriage and paper movements, page ends by
// form feed and by page length, the first and the last page, and the text of a page.
#include "printers/page_model.h"

#include <gtest/gtest.h>

namespace stelvan {
namespace {

// The pages of a whole document, each as its text.
std::vector<std::string> pages_of(std::string_view bytes, int page_length = 66) {
  PageModel model(page_length);
  model.feed(bytes);
  model.end();
  std::vector<std::string> texts;
  for (const PrintedPage& page : model.take_finished()) texts.push_back(page_text(page));
  EXPECT_EQ(static_cast<int>(texts.size()), model.pages());
  return texts;
}

TEST(PageModel, MovesTheCarriageAndThePaperAsALinePrinter) {
  struct Case {
    const char* name;
    std::string_view bytes;
    std::vector<std::string> pages;
  };
  const Case cases[] = {
      {"CR LF ends a line", "AB\r\nCD\r\n", {"AB\nCD\n"}},
      {"LF alone moves down without a return", "AB\nCD", {"AB\n  CD\n"}},
      {"CR alone returns; a blank leaves what is there", "ABCD\r  X", {"ABXD\n"}},
      {"a later glyph covers an earlier one", "A\rB", {"B\n"}},
      {"TAB goes to the next column 8k+1",
       "A\tB\tC\r\n\tD\r\n1234567\tE\r\n12345678\tF",
       {"A       B       C\n        D\n1234567 E\n12345678        F\n"}},
      {"other control bytes and 127 print nothing",
       "A\x01\x11\x1b\x7f"
       "B",
       {"AB\n"}},
      {"trailing blanks and empty lines at the end are cut", "\r\nA   \r\n   \r\n\r\n", {"\nA\n"}},
      {"code page 437 glyphs become UTF-8",
       "\xc9\xcd\xbb \xb0\xb1\xb2\xdb \xe1\xfd",
       {"╔═╗ ░▒▓█ ß²\n"}},
      {"FF starts a new page at its first column", "A\fB\r\nC", {"A\n", "B\nC\n"}},
      {"FF CR LF leaves the first line of the next page empty", "A\f\r\nB", {"A\n", "\nB\n"}},
      {"the opening form feed makes no page", "\x11\r\f\r\nA", {"\nA\n"}},
      {"a printed first page is kept", "X\r\f\r\nA", {"X\n", "\nA\n"}},
      {"empty pages later on stay", "\fA\f\fB", {"A\n", "", "B\n"}},
      {"the last page is dropped when nothing is printed on it", "\fA\f\r\n", {"A\n"}},
      {"nothing printed at all is one empty page", "\x11\r", {""}},
      {"nothing at all is one empty page", "", {""}},
  };
  for (const Case& c : cases) EXPECT_EQ(pages_of(c.bytes), c.pages) << c.name;
}

// The storage of rendered pages given back for the pages to come: the new pages show
// their own text only, however long the lines before them were.
TEST(PageModel, PagesOnReusedStorageHoldOnlyTheirOwnText) {
  PageModel model(2);
  model.feed("A LONG FIRST LINE OF THE FIRST PAGE\r\nAND ITS SECOND LINE, AS LONG\r\n");
  std::vector<PrintedPage> done = model.take_finished();
  ASSERT_EQ(done.size(), 1u);
  model.reuse(done);
  model.feed("B\r\n  C\rX");
  model.end();
  std::vector<PrintedPage> pages = model.take_finished();
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(page_text(pages[0]), "B\nX C\n");
  EXPECT_EQ(pages[0].lines, (std::vector<std::string>{"B", "X C"}));
}

TEST(PageModel, APageEndsAfterItsLengthWithOrWithoutFormFeeds) {
  // Three lines a page: the fourth line is on the second page, as on fanfold paper.
  EXPECT_EQ(pages_of("1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7", 3),
            (std::vector<std::string>{"1\n2\n3\n", "4\n5\n6\n", "7\n"}));
  // A form feed after a full page starts the page after the one the length began.
  EXPECT_EQ(pages_of("1\r\n2\r\n3\r\n\f4", 3), (std::vector<std::string>{"1\n2\n3\n", "", "4\n"}));
  // A line longer than a page's worth of line feeds (LF without CR moves on down).
  EXPECT_EQ(pages_of("A\n\nB", 2), (std::vector<std::string>{"A\n", " B\n"}));
}

TEST(PageModel, PagesAreHandedOutAsTheyAreFinished) {
  PageModel model(66);
  model.feed("\fONE\r\n\f");
  auto first = model.take_finished();
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(page_text(first[0]), "ONE\n");
  model.feed("TW");
  EXPECT_TRUE(model.take_finished().empty());
  model.feed("O\r\n");
  model.end();
  auto rest = model.take_finished();
  ASSERT_EQ(rest.size(), 1u);
  EXPECT_EQ(page_text(rest[0]), "TWO\n");
  EXPECT_EQ(model.pages(), 2);
}

// A document fed in two parts, cut at every place (a CR LF cut apart among them), gives
// the pages it gives fed whole.
TEST(PageModel, ADocumentFedInPartsGivesThePagesOfTheWhole) {
  const std::string bytes = "AB\r\nCD\r\r\nEF\n\r\nGH\rX\r\n\r\n\fI\r\nJ\r\n\r";
  const std::vector<std::string> whole = pages_of(bytes, 3);
  for (size_t cut = 0; cut <= bytes.size(); ++cut) {
    PageModel model(3);
    model.feed(std::string_view(bytes).substr(0, cut));
    model.feed(std::string_view(bytes).substr(cut));
    model.end();
    std::vector<std::string> texts;
    for (const PrintedPage& page : model.take_finished()) texts.push_back(page_text(page));
    EXPECT_EQ(texts, whole) << "cut at " << cut;
  }
}

}  // namespace
}  // namespace stelvan
