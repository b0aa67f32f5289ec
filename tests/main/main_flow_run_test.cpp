// Whole runs in-process, from the first screen to "D O N E", and the main flow's refusals.
#include <gtest/gtest.h>

#include "main/main_flow.h"
#include "support/machine.h"
#include "text/text_ops.h"

namespace stelvan {
namespace {

// No include files, accept the setup screen, paper ready at the pre-print notice.
const std::string kAcceptAll = "n\r\r\r";
// The banners' date and time: the fixed clock's start moved on by the title screen's wait.
const std::string kStamp = "09-23-1992 10:15:34";

// The 96 is the page width these tests pass to write_settings; a run with another width would need
// another bar length.
std::string bar(int code) {
  return std::string(96, static_cast<char>(code)) + "\r\n";
}
std::string banner(const std::string& title, const std::string& name, int code) {
  return bar(code) + title + " [ " + name + " ] " + kStamp + "\r\n" + bar(code) + "\r\n";
}

// Only the head, the directory entry and the tail of the printer output are compared in full. The
// stretch between them holds the free space figure, of which only the closing words are checked.
TEST(MainFlow, AOneLineFileIsListedWithTitlePageBannersAndEjects) {
  test::TestMachine m;
  m.write_file("SRC/PROG.BAS", "PRINT 1\r\n");
  m.write_settings("lpt1:", 66, 96, true);
  m.set_keys(kAcceptAll);
  EXPECT_EQ(m.run("/n=c:\\src\\prog.bas"), 0);
  const std::string& out = *m.printer;
  std::string title = "\x11\r\f\r\n";
  for (int i = 0; i < 15; ++i) title += "\r\n";
  title += banner("LISTING", "c:\\src\\prog.bas", 240);
  // This has to be an ASSERT: the check below takes a substring at title.size(), which throws if
  // the output is shorter than that.
  ASSERT_EQ(out.substr(0, title.size()), title);
  // The directory entry of the source follows the banner, then the first listing page.
  std::string entry_start =
      "\r\n Volume in drive C has no label\r\n Directory of  C:\\SRC\r\n\r\nPROG     BAS" +
      std::string(9, ' ') + "9 ";
  // The 9 is the size of the source: seven characters of PRINT 1 plus CR and LF. The comparison
  // stops right after it, so the rest of that directory line is left open.
  EXPECT_EQ(out.substr(title.size(), entry_start.size()), entry_start);
  std::string rest = "\f\r\n" + banner("LISTING", "c:\\src\\prog.bas", 240) +
                     "PRINT 1\r\n\r\n\r\n" + banner("END LISTING", "c:\\src\\prog.bas", 238) +
                     "\f\r\n";
  // Guards the unsigned subtraction below, which would wrap around to a huge position if the
  // output were shorter than the expected tail.
  ASSERT_GT(out.size(), rest.size());
  EXPECT_EQ(out.substr(out.size() - rest.size()), rest);
  EXPECT_NE(out.find(" bytes free\r\n\f"), std::string::npos);
  // The last screen shows only "D O N E" at row 10, column 36.
  for (int r = 1; r <= 25; ++r)
    EXPECT_EQ(m.row(r), r == 10 ? std::string(35, ' ') + "D O N E" : "") << r;
}

// The host file name is UTF-8, where the capital umlaut is C3 84. In code page 437 the small
// letter is 84 and the capital 8E, so the banner keeps the name as typed while the directory entry
// shows the capital.
TEST(MainFlow, AUtf8HostNameIsListedUnderItsCodePage437Name) {
  test::TestMachine m;
  m.write_file("\xc3\x84rger.bas", "PRINT 1\r\n");  // Ärger.bas
  m.write_settings("lpt1:", 66, 96, true);
  m.set_keys(kAcceptAll);
  // Typed in small letters: code page 437 has a capital for the a umlaut.
  EXPECT_EQ(m.run("/n=c:\\\x84rger.bas"), 0);
  const std::string& out = *m.printer;
  EXPECT_NE(out.find(banner("LISTING", "c:\\\x84rger.bas", 240)), std::string::npos);
  // The five letters are padded to the eight columns of a DOS name, and one more blank precedes
  // the extension, which makes four blanks here.
  EXPECT_NE(out.find("\r\n\x8ERGER    BAS         9 "), std::string::npos);
  EXPECT_NE(out.find("PRINT 1\r\n"), std::string::npos);
}

// No source file is written for these cases, so the refusal rests on the name alone. The mixed
// spellings show that the extension is matched without regard to case.
TEST(MainFlow, RefusedNamesEndTheProgramWithoutAListing) {
  struct Case {
    const char* tail;
    const char* message;
  } cases[] = {
      {"/n=c:\\README.EXE", "wrong file type for this program"},
      {"/n=c:readme.com", "wrong file type for this program"},
      {"/n=X.Arc", "wrong file type for this program"},
      {"/n=.BAS", "file blank"},
  };
  for (const auto& t : cases) {
    test::TestMachine m;
    m.set_keys(kAcceptAll);
    EXPECT_EQ(m.run(t.tail), 1) << t.tail;
    EXPECT_EQ(m.row(1), t.message) << t.tail;
    // Adding 3 skips the /n= in front, leaving the name as it was typed.
    EXPECT_EQ(m.io.status.lines(),
              "stelvan: stopped at " + std::string(t.tail + 3) + ": " + t.message + "\n");
    EXPECT_TRUE(m.printer->empty());
  }
}

// The text has no line end of its own, yet the listing closes it with CR LF before the two blank
// lines.
TEST(MainFlow, AFileWithoutExtensionIsListed) {
  test::TestMachine m;
  m.write_file("README", "hello");
  m.set_keys(kAcceptAll);
  EXPECT_EQ(m.run("/n=c:README"), 0);
  EXPECT_NE(m.printer->find("\r\nhello\r\n\r\n\r\n"), std::string::npos);
}

TEST(MainFlow, FailuresStopThroughTheErrorReport) {
  struct Case {
    const char* name;
    const char* tail;
    const char* file;
    const char* content;
    int error;
  } cases[] = {
      {"no drive letter", "/n=PROG.BAS", "PROG.BAS", "X", 5},
      {"missing file", "/n=c:\\NOPE.BAS", "PROG.BAS", "X", 53},
      {"empty file", "/n=c:\\PROG.BAS", "PROG.BAS", "", 62},
  };
  for (const auto& t : cases) {
    test::TestMachine m;
    m.write_file(t.file, t.content);
    // The extra Enters are there for the waits that come with the error report.
    m.set_keys(kAcceptAll + "\r\r\r");
    EXPECT_EQ(m.run(t.tail), 1) << t.name;
    // The report may stand on any of the 25 rows, so each is tested for the prefix.
    bool found = false;
    for (int r = 1; r <= 25; ++r)
      found = found || m.row(r).rfind("Error " + std::to_string(t.error) + " at pgm-ctr: ", 0) == 0;
    EXPECT_TRUE(found) << t.name;
  }
}

TEST(MainFlow, BinaryBytesPrintMaskedAndNothingCrashes) {
  test::TestMachine m;
  std::string bytes;
  for (int b = 0; b < 256; ++b)
    if (b != 13 && b != 26) bytes += static_cast<char>(b);
  m.write_file("BIN.BAS", bytes);
  m.set_keys(kAcceptAll);
  EXPECT_EQ(m.run("/n=c:\\BIN.BAS"), 0);
  std::string masked;
  for (int b = 0; b < 256; ++b) {
    if (b == 13 || b == 26) continue;
    masked += (b < 32 && b != 9 && b != 10) ? '#' : static_cast<char>(b);
  }
  // The tab expands to blanks up to column 17; the line is wrapped in pieces.
  EXPECT_EQ(m.row(10), std::string(35, ' ') + "D O N E");
  // Bytes 0 to 8 stand together ahead of the tab, which gives nine masked characters in a row.
  EXPECT_NE(m.printer->find("#########"), std::string::npos);
}

TEST(MainFlow, IncludeQuestionAnswers) {
  struct Case {
    const char* keys;
    bool listed;
  } cases[] = {{"yes\r", true}, {"  Y\r", true}, {"y\r", true},       {"\r", false},
               {"n\r", false},  {"No\r", false}, {"X\r1\rn\r", false}};
  for (const auto& t : cases) {
    test::TestMachine m;
    m.write_file("MAIN.BAS", "$INCLUDE \"INC.BAS\"\r\nEND\r\n");
    m.write_file("INC.BAS", "INCLUDED\r\n");
    // After the include answer come the same two Enters that end kAcceptAll.
    m.set_keys(std::string(t.keys) + "\r\r");
    EXPECT_EQ(m.run("/n=c:\\MAIN.BAS"), 0) << t.keys;
    // The $INCLUDE line itself cannot match, as its keyword lacks the final D; a hit comes from
    // the text of INC.BAS.
    EXPECT_EQ(m.printer->find("INCLUDED\r\n") != std::string::npos, t.listed) << t.keys;
  }
}

TEST(MainFlow, TheStartingDriveIsCurrentAgainAfterTheRun) {
  test::TestMachine m;
  std::string other = m.dir + "/other";
  m.write_file("other/P.BAS", "X\r\n");
  m.io.drives.map('D', other);
  m.set_keys(kAcceptAll);
  EXPECT_EQ(m.run("/n=d:\\P.BAS"), 0);
  EXPECT_EQ(m.io.drives.current_drive(), 'C');
}

}  // namespace
}  // namespace stelvan

namespace stelvan {
namespace {

TEST(MainFlow, WhatWasListedBeforeAStopReachesThePrinter) {
  test::TestMachine m;
  m.write_file("MAIN.BAS", "FIRST\r\nSECOND\r\n$INCLUDE \"NOPE.BAS\"\r\nNEVER\r\n");
  m.write_settings("lpt1:", 66, 96, true);
  // Answering y makes the run follow the $INCLUDE to a file that does not exist, after two lines
  // have already been listed.
  m.set_keys("y\r\r\r\r\r");
  EXPECT_EQ(m.run("/n=c:\\MAIN.BAS"), 1);
  EXPECT_NE(m.printer->find("FIRST\r\nSECOND\r\n"), std::string::npos);
  EXPECT_EQ(m.printer->find("NEVER"), std::string::npos);
}

}  // namespace
}  // namespace stelvan
