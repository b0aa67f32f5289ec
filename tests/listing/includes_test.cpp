// $include lines: which lines are followed, the pages and banners of include files, the
// nesting limit, and the errors that stop the listing.
#include "listing/includes.h"

#include <gtest/gtest.h>

#include "listing/listing_pages.h"
#include "listing/source_lines.h"
#include "output/listing_channel.h"
#include "output/output_setup.h"
#include "runtime/console.h"
#include "runtime/traps.h"
#include "shell/error_report.h"
#include "shell/startup.h"
#include "support/machine.h"
#include "support/screen_answers.h"
#include "text/text_ops.h"

namespace stelvan {
namespace {

const std::string kStamp = "09-23-1992 10:15:30";
const std::string kEject = "\f\r\n";

std::string bar(int code) {
  return std::string(96, static_cast<char>(code)) + "\r\n";
}
std::string banner(const std::string& title, const std::string& name, int code) {
  return bar(code) + title + " [ " + name + " ] " + kStamp + "\r\n" + bar(code) + "\r\n";
}
std::string header(long count, const std::string& name) {
  return " Line Count  " + std::to_string(count) + "  [ " + name + " ] " + kStamp + "\r\n" +
         bar(197) + "\r\n";
}
std::string lines(std::initializer_list<std::string> texts) {
  std::string out;
  for (const auto& t : texts) out += t + "\r\n";
  return out;
}

// The listing as the main flow runs it once the first listing page has begun: drive C:
// in a temporary folder, the printer captured, the general trap in force.
struct Lister {
  test::TestMachine m;
  Ctx c{m.io, RunState{}};

  Lister() {
    init_shared_constants(c);
    install_trap(c, general_error_trap);
    c.st.page_width = 96;
    c.st.printable_lines = 60;
    c.st.follow_includes = true;
    EXPECT_EQ(open_listing_channel(c, "lpt1:"), 0);
    locate(c, 8, 1);
  }
  void start(const std::string& main_path) {
    c.st.include_level = 1;
    c.st.source_stack[1] = main_path;
    open_source(c, main_path, 1);
  }
  // The listing loop: each line listed or descended into, then the return from finished
  // include files, until the main file is at its end.
  void list_all() {
    RunState& s = c.st;
    for (;;) {
      if (list_source_line(c)) continue;
      return_from_includes(c);
      if (s.include_level == 1 && source_at_end(c, 1)) break;
    }
  }
  std::string printed() {
    listing_flush(c);
    return *m.printer;
  }
  std::string row(int r) const { return m.io.screen.row_text(0, r); }
};

TEST(TryDescend, FollowsOnlyAKeywordThatIsTheFirstWordOfANonCommentLine) {
  struct Case {
    std::string line;
    std::string name;  // "" when the line is not followed
  } cases[] = {
      {"$INCLUDE \"COMMON.BAS\"", "COMMON.BAS"},
      {"   $include   \"c:\\lib\\screen.inc\"   ", "c:\\lib\\screen.inc"},
      {"$INCLUDE DEFS.BI", "DEFS.BI"},
      {"$InClUdE\"X.BAS\"", "X.BAS"},
      {"\t$INCLUDE\t\"COMMON.BAS\"\t", "COMMON.BAS"},
      {"'$INCLUDE: \"COMMON.BAS\"", ""},
      {"REM $INCLUDE \"COMMON.BAS\"", ""},
      {"rem $include \"COMMON.BAS\"", ""},
      {"X = 1: $INCLUDE \"COMMON.BAS\"", ""},
      {"PRINT \"$INCLUDE COMMON.BAS\"", ""},
      {"$INCLUDE", ""},
      {"   $INCLUDE", ""},
      {"", ""},
  };
  for (const auto& t : cases) {
    Lister l;
    for (const char* f : {"COMMON.BAS", "LIB/SCREEN.INC", "DEFS.BI", "X.BAS"})
      l.m.write_file(f, "X\r\n");
    l.m.write_file("M.BAS", "M\r\n");
    l.start("C:\\M.BAS");
    l.c.st.current_line = t.line;
    bool followed = try_descend(l.c, t.line);
    EXPECT_EQ(followed, !t.name.empty()) << t.line;
    if (followed) {
      EXPECT_EQ(l.c.st.include_level, 2) << t.line;
      EXPECT_EQ(l.c.st.source_stack[2], t.name) << t.line;
      EXPECT_EQ(l.c.st.lines_read[2], 0) << t.line;
      EXPECT_EQ(l.printed(), t.line + "\r\n" + kEject + banner("LISTING", t.name, 240)) << t.line;
    } else {
      EXPECT_EQ(l.c.st.include_level, 1) << t.line;
      EXPECT_EQ(l.printed(), "") << t.line;
    }
  }
}

// Each file's line ends are told on their own: an include file written on Unix inside a
// DOS main file, and the main file's lone line feed, under each way of reading.
TEST(Includes, LineEndsAreToldForEachFileOnItsOwn) {
  struct Case {
    LineEnds line_ends;
    std::string include_lines, main_last;
  } cases[] = {
      {LineEnds::auto_detect, lines({"I1", "I2"}), lines({"M3\nM4"})},
      {LineEnds::dos, lines({"I1\nI2\n"}), lines({"M3\nM4"})},
      {LineEnds::unix, lines({"I1", "I2"}), lines({"M3", "M4"})},
  };
  for (const auto& t : cases) {
    Lister l;
    l.m.io.line_ends = t.line_ends;
    l.m.write_file("M.BAS", "M1\r\n$INCLUDE \"INC.BAS\"\r\nM3\nM4\r\n");
    l.m.write_file("INC.BAS", "I1\nI2\n");
    l.start("C:\\M.BAS");
    l.list_all();
    EXPECT_EQ(l.printed(), lines({"M1", "$INCLUDE \"INC.BAS\""}) + kEject +
                               banner("LISTING", "INC.BAS", 240) + t.include_lines + kEject +
                               banner("RETURNING TO", "C:\\M.BAS", 246) + t.main_last)
        << static_cast<int>(t.line_ends);
  }
}

TEST(Includes, AnIncludeFileIsListedOnPagesOfItsOwnBetweenItsBanners) {
  Lister l;
  std::string main;
  for (int i = 1; i <= 12; ++i)
    main += (i == 10 ? "$INCLUDE \"A.BAS\"" : "M" + std::to_string(i)) + "\r\n";
  l.m.write_file("M.BAS", main);
  l.m.write_file("A.BAS", "A1\r\nA2\r\nA3\r\n");
  l.start("C:\\M.BAS");
  l.list_all();
  EXPECT_EQ(l.printed(),
            lines({"M1", "M2", "M3", "M4", "M5", "M6", "M7", "M8", "M9", "$INCLUDE \"A.BAS\""}) +
                kEject + banner("LISTING", "A.BAS", 240) + lines({"A1", "A2", "A3"}) + kEject +
                banner("RETURNING TO", "C:\\M.BAS", 246) + lines({"M11", "M12"}));
  EXPECT_EQ(l.c.st.include_level, 1);
  EXPECT_EQ(l.c.st.lines_read[1], 12);
  EXPECT_EQ(l.c.st.lines_read[2], 3);
  EXPECT_FALSE(l.c.st.input[2] && l.c.st.input[2]->is_open());
  // The include file's name is written on its own row where the main flow left the cursor.
  EXPECT_EQ(l.row(8), "A.BAS" + std::string(75, ' '));
  EXPECT_EQ(l.m.io.screen.cursor_row(), 9);
}

TEST(Includes, HeadersNameTheFileOfTheLevelAndTheParentGoesOnCounting) {
  Lister l;
  l.c.st.printable_lines = 5;
  l.m.write_file("M.BAS", "L1\r\nL2\r\nL3\r\nL4\r\n$INCLUDE \"A.BAS\"\r\nL6\r\nL7\r\n");
  l.m.write_file("A.BAS", "A1\r\nA2\r\nA3\r\nA4\r\nA5\r\nA6\r\n");
  l.start("C:\\M.BAS");
  l.list_all();
  // The $include line fills the page: the header after it already belongs to A.BAS with
  // the count 0, and that page is ejected at once for A.BAS's first page.
  EXPECT_EQ(l.printed(),
            lines({"L1", "L2", "L3", "L4", "$INCLUDE \"A.BAS\""}) + kEject + header(0, "A.BAS") +
                kEject + banner("LISTING", "A.BAS", 240) + "A1\r\n" + kEject + header(1, "A.BAS") +
                lines({"A2", "A3"}) + kEject + header(3, "A.BAS") + lines({"A4", "A5"}) + kEject +
                header(5, "A.BAS") + "A6\r\n" + kEject + banner("RETURNING TO", "C:\\M.BAS", 246) +
                "L6\r\n" + kEject + header(6, "C:\\M.BAS") + "L7\r\n");
}

TEST(Includes, TenLevelsNestAndAreLeftTogetherAfterTheInnermostLine) {
  Lister l;
  for (int k = 1; k <= 10; ++k) {
    std::string text = "L" + std::to_string(k) + " FIRST\r\n";
    if (k < 10) text += "$INCLUDE \"L" + std::to_string(k + 1) + ".BAS\"\r\n";
    l.m.write_file("L" + std::to_string(k) + ".BAS", text);
  }
  l.start("C:\\L1.BAS");
  l.list_all();
  std::string expected;
  for (int k = 1; k <= 10; ++k) {
    if (k > 1) expected += kEject + banner("LISTING", "L" + std::to_string(k) + ".BAS", 240);
    expected += "L" + std::to_string(k) + " FIRST\r\n";
    if (k < 10) expected += "$INCLUDE \"L" + std::to_string(k + 1) + ".BAS\"\r\n";
  }
  for (int k = 9; k >= 1; --k)
    expected += kEject + banner("RETURNING TO",
                                k == 1 ? "C:\\L1.BAS" : "L" + std::to_string(k) + ".BAS", 246);
  EXPECT_EQ(l.printed(), expected);
  EXPECT_EQ(l.c.st.include_level, 1);
  EXPECT_EQ(l.c.st.source_stack[10], "L10.BAS");
  for (int k = 2; k <= 10; ++k)
    EXPECT_EQ(strip_trailing(l.row(6 + k), " "), "L" + std::to_string(k) + ".BAS");
}

TEST(Includes, FailuresStopTheProgramThroughTheGeneralTrap) {
  struct Case {
    const char* name;
    std::string include_line;
    const char* file;  // written with the content below unless null
    const char* content;
    int error;
    int control;
    std::string stacked;  // the name on the stack at level 2
  } cases[] = {
      {"missing file", "$INCLUDE \"NONE.BAS\"", nullptr, "", 53, 3, "NONE.BAS"},
      {"comment after the name", "$INCLUDE \"A.BAS\" 'the helpers", "A.BAS", "A\r\n", 53, 3,
       "A.BAS\" 'the helpers"},
      {"keyword and one blank", "$INCLUDE ", nullptr, "", 64, 3, ""},
      {"wildcard", "$INCLUDE \"*.BAS\"", "A.BAS", "A\r\n", 64, 3, "*.BAS"},
      {"empty include file", "$INCLUDE \"EMPTY.BAS\"", "EMPTY.BAS", "", 62, 1, "EMPTY.BAS"},
  };
  for (const auto& t : cases) {
    Lister l;
    l.m.write_file("M.BAS", "FIRST\r\n" + t.include_line + "\r\nLAST\r\n");
    if (t.file) l.m.write_file(t.file, t.content);
    l.m.set_keys("\r");
    l.start("C:\\M.BAS");
    EXPECT_EQ(test::end_status([&] { l.list_all(); }), 1) << t.name;
    EXPECT_EQ(l.c.st.source_stack[2], t.stacked) << t.name;
    EXPECT_EQ(l.c.st.include_level, 2) << t.name;
    EXPECT_EQ(l.row(1).substr(0, 11), "CONTROL  " + std::to_string(t.control) + " ") << t.name;
    EXPECT_EQ(l.row(3).substr(0, 15), "PROGRAM STOPPED") << t.name;
    EXPECT_EQ(l.row(5).rfind("Error " + std::to_string(t.error) + " at pgm-ctr: ", 0), 0u)
        << t.name << ": " << l.row(5);
  }
}

TEST(Includes, AFileThatIncludesItselfStopsWhenTheStackIsFull) {
  Lister l;
  l.m.write_file("SELF.BAS", "$INCLUDE \"SELF.BAS\"\r\n");
  l.m.set_keys("\r");
  l.start("C:\\SELF.BAS");
  EXPECT_EQ(test::end_status([&] { l.list_all(); }), 1);
  // Nine include files were opened below the main file; the tenth is refused.
  EXPECT_EQ(l.c.st.include_level, 10);
  std::string out = l.printed();
  size_t banners = 0;
  for (size_t p = out.find("LISTING [ SELF.BAS ]"); p != std::string::npos;
       p = out.find("LISTING [ SELF.BAS ]", p + 1))
    ++banners;
  EXPECT_EQ(banners, 9u);
  EXPECT_EQ(l.row(1).substr(0, 11), "CONTROL  1 ");
  EXPECT_EQ(l.row(2).substr(0, 30), "PROGRAM CANT RETRY THIS ERROR ");
  EXPECT_EQ(l.row(5).rfind("Error 9 at pgm-ctr: ", 0), 0u) << l.row(5);
}

}  // namespace
}  // namespace stelvan
