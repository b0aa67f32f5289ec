// $include lines: which lines are followed, the pages and banners of include files, the
// nesting limit, and the errors that stop the listing.
#include "listing/includes.h"

#include <gtest/gtest.h>

#include <optional>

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
      {"$INCLUDE \"COMMON.BAS\"\t\t' the helpers", "COMMON.BAS"},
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

TEST(IncludedName, TakesTheNameOutOfAnIncludeLine) {
  struct Case {
    std::string line;
    bool comment_form;
    std::optional<std::string> name;  // nothing when the line is not followed
  } cases[] = {
      {"$INCLUDE \"COMMON.BAS\"", false, "COMMON.BAS"},
      {"   $include   \"c:\\lib\\screen.inc\"   ", false, "c:\\lib\\screen.inc"},
      {"$INCLUDE DEFS.BI", false, "DEFS.BI"},
      {"$InClUdE\"X.BAS\"", false, "X.BAS"},
      // A quoted name ends at its closing quote: what follows is a remark.
      {"$include \"pbscr   .inc\"\t\t\t' LIB Pantalla", false, "pbscr   .inc"},
      {"$INCLUDE \"A.BAS\" 'the helpers", false, "A.BAS"},
      {"$INCLUDE \"A.BAS\"REM", false, "A.BAS"},
      {"$INCLUDE \"  A.BAS  \"", false, "A.BAS"},
      // Without one it runs to the end of the line, as an unquoted name does.
      {"$INCLUDE \"A.BAS 'the helpers", false, "A.BAS 'the helpers"},
      {"$INCLUDE A.BAS 'the helpers", false, "A.BAS 'the helpers"},
      {"$INCLUDE \"A.BAS   ", false, "A.BAS"},
      {"$INCLUDE \"\"", false, ""},
      // The keyword and a blank or a tab names an empty file; alone it names nothing.
      {"$INCLUDE ", false, ""},
      {"$INCLUDE\t", false, ""},
      {"\t $INCLUDE\t \"X.BAS\"", false, "X.BAS"},
      {"$INCLUDE", false, std::nullopt},
      // A first word that only begins with the keyword is another metacommand.
      {"$INCLUDEONCE", false, std::nullopt},
      {"$includeonce \"X.BAS\"", false, std::nullopt},
      {"$INCLUDE: 'QB.BI'", false, std::nullopt},
      {"$INCLUDE:'QB.BI'", true, std::nullopt},
      // Comments are followed only in the comment form, and only with it allowed.
      {"'$INCLUDE: 'QB.BI'", false, std::nullopt},
      {"'$INCLUDE: 'QB.BI'", true, "QB.BI"},
      {"REM $include: 'defs.bi'", true, "defs.bi"},
      {"  \trem\t$Include : \t'..\\Core\\Common.bi'  ' remark", true, "..\\Core\\Common.bi"},
      {"' $INCLUDE:'QBX.BI'      <-- a remark", true, "QBX.BI"},
      // Blanks inside the apostrophes go, as inside the double quotes.
      {"'$INCLUDE: ' padded.bi '", true, "padded.bi"},
      {"' $INCLUDE: '\t QB.BI  '", true, "QB.BI"},
      {"'$INCLUDE: \"QB.BI\"", true, std::nullopt},
      {"'$INCLUDE 'QB.BI'", true, std::nullopt},
      {"'$INCLUDE: 'QB.BI", true, std::nullopt},
      {"REM$INCLUDE: 'QB.BI'", true, std::nullopt},
      {"REMARK $INCLUDE: 'QB.BI'", true, std::nullopt},
      {"'$INCLUDE \"COMMON.BAS\"", true, std::nullopt},
      {"X = 1: '$INCLUDE: 'QB.BI'", true, std::nullopt},
      {"$INCLUDE \"COMMON.BAS\"", true, "COMMON.BAS"},
      {"X = 1: $INCLUDE \"COMMON.BAS\"", false, std::nullopt},
      {"PRINT \"$INCLUDE COMMON.BAS\"", false, std::nullopt},
      {"", true, std::nullopt},
  };
  for (const auto& t : cases)
    EXPECT_EQ(included_name(t.line, t.comment_form), t.name)
        << ::testing::PrintToString(t.line) << (t.comment_form ? " (comment form)" : "");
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

// A relative name that the current directory (C:\) does not hold is looked for beside
// the file whose line names it, from where that file was found; the current directory
// wins where both hold the name, and a name with a drive or a root is not looked for
// beside.
TEST(Includes, ARelativeNameIsFoundBesideTheFileThatNamesIt) {
  Lister l;
  l.m.write_file("SRC/M.BAS", "$INCLUDE \"INC\\A.INC\"\r\n");
  l.m.write_file("SRC/INC/A.INC", "$INCLUDE \"B.INC\"\r\n$INCLUDE \"C.INC\"\r\n");
  l.m.write_file("SRC/INC/B.INC", "B BESIDE A\r\n");
  l.m.write_file("SRC/INC/C.INC", "C BESIDE A\r\n");
  l.m.write_file("C.INC", "C IN THE CURRENT DIRECTORY\r\n");
  l.start("C:\\SRC\\M.BAS");
  l.list_all();
  EXPECT_EQ(l.printed(),
            lines({"$INCLUDE \"INC\\A.INC\""}) + kEject + banner("LISTING", "INC\\A.INC", 240) +
                lines({"$INCLUDE \"B.INC\""}) + kEject + banner("LISTING", "B.INC", 240) +
                lines({"B BESIDE A"}) + kEject + banner("RETURNING TO", "INC\\A.INC", 246) +
                lines({"$INCLUDE \"C.INC\""}) + kEject + banner("LISTING", "C.INC", 240) +
                lines({"C IN THE CURRENT DIRECTORY"}) + kEject +
                banner("RETURNING TO", "INC\\A.INC", 246) + kEject +
                banner("RETURNING TO", "C:\\SRC\\M.BAS", 246));

  for (const char* name : {"\\B.INC", "C:B.INC", "NONE.INC"}) {
    Lister m;
    m.m.write_file("SRC/M.BAS", std::string("$INCLUDE \"") + name + "\"\r\n");
    m.m.write_file("SRC/B.INC", "B\r\n");
    m.m.set_keys("\r");
    m.start("C:\\SRC\\M.BAS");
    EXPECT_EQ(test::end_status([&] { m.list_all(); }), 1) << name;
    EXPECT_EQ(m.row(5).rfind("Error 53 at pgm-ctr: ", 0), 0u) << name << ": " << m.row(5);
  }
}

// With the comment form allowed, '$INCLUDE: 'NAME' and REM $INCLUDE: 'NAME' lines are
// printed and their files listed as for $include, the banners naming the file as written;
// without it they are ordinary comments.
TEST(Includes, TheCommentFormIsFollowedOnlyWhenAllowed) {
  const std::string main_lines[] = {"'$INCLUDE: 'QB.BI'", "  REM $include: 'defs.bi' the types",
                                    "' a remark", "REMARKS = 1", "END"};
  for (bool allowed : {false, true}) {
    Lister l;
    l.m.io.qb_includes = allowed;
    std::string main;
    for (const auto& line : main_lines) main += line + "\r\n";
    l.m.write_file("M.BAS", main);
    l.m.write_file("QB.BI", "QB\r\n");
    l.m.write_file("DEFS.BI", "DEFS\r\n");
    l.start("C:\\M.BAS");
    l.list_all();
    std::string rest = lines({main_lines[2], main_lines[3], main_lines[4]});
    if (allowed)
      EXPECT_EQ(l.printed(), lines({main_lines[0]}) + kEject + banner("LISTING", "QB.BI", 240) +
                                 "QB\r\n" + kEject + banner("RETURNING TO", "C:\\M.BAS", 246) +
                                 lines({main_lines[1]}) + kEject +
                                 banner("LISTING", "defs.bi", 240) + "DEFS\r\n" + kEject +
                                 banner("RETURNING TO", "C:\\M.BAS", 246) + rest);
    else
      EXPECT_EQ(l.printed(), lines({main_lines[0], main_lines[1]}) + rest);
  }
}

// Comments that begin like the comment form but name no file are listed exactly as they
// are without it, however far their blanks reach into the line.
TEST(Includes, CommentsThatNameNoFileAreListedAsWithoutTheCommentForm) {
  const std::string wide(300, ' ');
  const std::string text = wide + "'" + wide + "$INCLUDEX: 'A.BI'\r\n" +   //
                           "REM" + wide + "$INCLUDE 'A.BI'\r\n" +          //
                           "'" + wide + wide + "$include: \"A.BI\"\r\n" +  //
                           "rem$INCLUDE: 'A.BI'\r\n" +                     //
                           "  ' a remark\r\n";
  std::string listed[2];
  for (bool allowed : {false, true}) {
    Lister l;
    l.m.io.qb_includes = allowed;
    l.m.write_file("M.BAS", text);
    l.m.write_file("A.BI", "A\r\n");
    l.m.set_keys("\r");  // a line followed by mistake stops at the error report
    l.start("C:\\M.BAS");
    l.list_all();
    listed[allowed] = l.printed();
  }
  EXPECT_NE(listed[0].find("\r\nREM" + std::string(92, ' ') + "|\r\n"), std::string::npos)
      << listed[0];
  EXPECT_EQ(listed[1], listed[0]);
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
      // Without a closing quote the name runs to the end of the line.
      {"no closing quote", "$INCLUDE \"A.BAS 'the helpers", "A.BAS", "A\r\n", 53, 3,
       "A.BAS 'the helpers"},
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
