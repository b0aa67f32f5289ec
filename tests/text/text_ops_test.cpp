// Text operations, code page 437 upper case and numbers as text.
#include "text/text_ops.h"

#include <gtest/gtest.h>

#include "runtime/errors.h"
#include "runtime/line_input.h"

namespace stelvan {
namespace {

TEST(TextOps, SearchingAndCutting) {
  // Positions count from 1 over the whole text, wherever the search starts: from 4, the second C
  // is still 6. Zero means not found, also for a start past the end, as with 7 in six characters.
  EXPECT_EQ(find_text(1, "ABCABC", "C"), 3u);
  EXPECT_EQ(find_text(4, "ABCABC", "C"), 6u);
  EXPECT_EQ(find_text(7, "ABCABC", "C"), 0u);
  EXPECT_EQ(find_text(1, "ABC", "X"), 0u);
  EXPECT_EQ(text_before("C:\\DIR", ":"), "C");
  EXPECT_EQ(text_before("NOCOLON", ":"), "NOCOLON");
  // The earliest character of the set decides, not the first one listed: the dot comes before the
  // blank, leaving PROG.
  EXPECT_EQ(text_before_any("PROG.BAS X", " ."), "PROG");
  EXPECT_EQ(text_before_any("PROG", " ."), "PROG");
}

// Whole copies of t are removed until none is left at that end, so ABAB without AB becomes empty.
// An empty t, or one longer than s, changes nothing.
TEST(TextOps, Stripping) {
  struct Case {
    std::string s, t, leading, trailing;
  } cases[] = {
      {"AAB", "A", "B", "AAB"},     {"BAA", "A", "BAA", "B"},
      {"ABAB", "AB", "", ""},       {"", "A", "", ""},
      {"ABC", "", "ABC", "ABC"},    {"A", "AB", "A", "A"},
      {"  x  ", " ", "x  ", "  x"}, {"\\\\DIR\\", "\\", "DIR\\", "\\\\DIR"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(strip_leading(c.s, c.t), c.leading) << c.s << " / " << c.t;
    EXPECT_EQ(strip_trailing(c.s, c.t), c.trailing) << c.s << " / " << c.t;
  }
  // Here the second argument is a set: blank, tab and quote go in whatever order they stand, up to
  // the x.
  EXPECT_EQ(strip_leading_any(" \t\"x\" ", " \t\""), "x\" ");
  EXPECT_EQ(strip_trailing_any(" \t\"x\" ", " \t\""), " \t\"x");
}

TEST(TextOps, ReplaceScansOnceWithoutOverlap) {
  // The first two letters match and become b; the scan goes on after them, and the single a left
  // over stays.
  EXPECT_EQ(replace_all("aaa", "aa", "b"), "ba");
  EXPECT_EQ(replace_all("abc", "b", "bb"), "abbc");  // the replacement is not scanned again
  EXPECT_EQ(replace_all("x\fy\f", "\f", " >>> FormFeed <<< "),
            "x >>> FormFeed <<< y >>> FormFeed <<< ");
  EXPECT_EQ(remove_all("a b  c", " "), "abc");
  EXPECT_EQ(replace_all("abc", "", "x"), "abc");
}

TEST(TextOps, FirstAndLastCharacters) {
  EXPECT_EQ(first_chars("ABCDEF", 2), "AB");
  EXPECT_EQ(first_chars("AB", 5), "AB");
  EXPECT_EQ(last_chars("ABCDEF", 2), "EF");
  EXPECT_EQ(last_chars("AB", 5), "AB");
  EXPECT_EQ(blanks(3), "   ");
  EXPECT_EQ(repeat_char(2, '\xF0'), "\xF0\xF0");
  // The plus turns each lambda into a plain function pointer, giving the list one common element
  // type.
  for (auto op :
       {+[] { first_chars("A", -1); }, +[] { last_chars("A", -1); }, +[] { blanks(-1); }}) {
    try {
      op();
      // Without this line a call that throws nothing would pass unnoticed.
      ADD_FAILURE() << "no error for a negative count";
    } catch (const BasicError& e) {
      EXPECT_EQ(e.number, 5);
    }
  }
}

TEST(TextOps, UpperCaseIncludesTheCodePageCapitals) {
  EXPECT_EQ(upper_case("abc xyz 123"), "ABC XYZ 123");
  // The arrays pair up by index, 132 with 142 and so on. The casts to unsigned char keep values
  // above 127 from comparing as negative where char is signed.
  const unsigned char small[] = {132, 148, 129, 130, 164, 134, 135};
  const unsigned char capital[] = {142, 153, 154, 144, 165, 143, 128};
  for (int i = 0; i < 7; ++i)
    EXPECT_EQ(static_cast<unsigned char>(upper_char(static_cast<char>(small[i]))), capital[i]);
  EXPECT_EQ(upper_char(static_cast<char>(160)), static_cast<char>(160));  // no capital in 437
}

TEST(TextOps, NumbersAsText) {
  // A number that is not negative gets a blank in place of the sign. number_text also adds a blank
  // at the end, str_text does not.
  EXPECT_EQ(number_text(132), " 132 ");
  EXPECT_EQ(number_text(-5), "-5 ");
  EXPECT_EQ(number_text(0), " 0 ");
  EXPECT_EQ(str_text(66), " 66");
  EXPECT_EQ(str_text(-1), "-1");
}

// Reading stops at the first character that cannot continue the number, so "12,34" gives 12, and
// text with no number gives 0. Leading blanks are skipped but a tab is not, hence 0 for a tab and
// 8.
TEST(TextOps, ReadingNumbers) {
  struct Case {
    const char* text;
    double value;
  } cases[] = {{"  42", 42},   {"-7x", -7},    {"99.5", 99.5}, {"abc", 0},  {"", 0},    {"+3", 3},
               {"66.9", 66.9}, {"-0.5", -0.5}, {"12,34", 12},  {".5", 0.5}, {"1 2", 1}, {"\t8", 0}};
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(read_number(c.text), c.value) << c.text;
}

// Only exact halves go to the even neighbour: 99.5 and 100.5 both give 100, while 54.75 is simply
// nearer to 55.
TEST(TextOps, RoundingHalvesToEven) {
  struct Case {
    double in;
    long out;
  } cases[] = {{99.5, 100}, {100.5, 100}, {0.5, 0},     {1.5, 2},   {2.4, 2},
               {-0.5, 0},   {-1.5, -2},   {73.333, 73}, {54.75, 55}};
  for (const auto& c : cases) EXPECT_EQ(round_half_even(c.in), c.out) << c.in;
}

// Leading blanks and tabs are dropped, trailing blanks kept. Quotes protect a comma, and an
// unclosed quote runs to the end of the line.
TEST(LineInput, FirstItemOfATypedLine) {
  struct Case {
    const char* line;
    const char* item;
  } cases[] = {{"  q", "q"},      {"q,more", "q"}, {"\"a,b\" c", "a,b"}, {"", ""},
               {"\t yes", "yes"}, {"y ", "y "},    {"\"open", "open"},   {",x", ""}};
  for (const auto& c : cases) EXPECT_EQ(first_item(c.line), c.item) << c.line;
}

}  // namespace
}  // namespace stelvan
