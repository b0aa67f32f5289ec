// Batch mode in-process: the same bytes as an interactive run, several files into one
// listing, each failure as one line with its exit status; and the exit statuses and stop
// lines of interactive runs.
#include <gtest/gtest.h>

#include "main/main_flow.h"
#include "platform/clock.h"
#include "support/machine.h"
#include "support/printer_targets.h"
#include "support/process.h"
#include "support/scripted_keys.h"

namespace stelvan {
namespace {

// Batch runs take this as the start of their clock, so that two runs on one machine print the same
// times.
const ClockReading kStart{1992, 9, 23, 10, 15, 30, 0};

// A main file of several pages: tabs, box characters, a control code, long lines, and
// an $include line.
std::string program(int lines) {
  std::string text;
  for (int i = 1; i <= lines; ++i) {
    std::string line = std::to_string(i * 10) + " PRINT \"\xc9\xcd\xbb\"\t' " +
                       std::string(static_cast<size_t>(i % 5), '*');
    if (i % 40 == 0) line += std::string(150, '=');
    if (i % 33 == 0) line += "\x07";
    // This replaces the whole line. A program of fewer than 20 lines has no include line, so
    // program(15) needs no LIB.INC whatever the include setting.
    if (i == 20) line = "$INCLUDE LIB.INC";
    text += line + "\r\n";
  }
  return text;
}

void write_program(test::TestMachine& m) {
  m.write_file("PROG.BAS", program(130));
  m.write_file("LIB.INC", "SUB A\r\n\tPRINT 1\r\nEND SUB\r\n");
}

// Makes the next run a batch run of `files`, its clock started where an interactive run's
// clock stood after `waited_ms` of timed waits.
void make_batch(test::TestMachine& m, std::vector<std::string> files, int64_t waited_ms = 0) {
  auto clock = std::make_unique<FixedClock>(kStart);
  // With waited_ms at 2000 the batch run starts at 10:15:32 instead of 10:15:30.
  clock->advance_ms(waited_ms);
  m.io.clock = std::move(clock);
  m.io.run.batch = true;
  m.io.run.files = std::move(files);
  // The counts begin again at zero because one machine may do several runs. The number of files is
  // read from m.io.run.files, as `files` has just been moved from.
  m.io.listings = {0, 0, static_cast<int>(m.io.run.files.size())};
  m.set_keys("");
}

bool have_pdftotext() {
  return test::run_process({"pdftotext", "-v"}).status == 0;
}

TEST(BatchMode, WritesTheBytesOfAnInteractiveRunWithTheSameSettingsAndAnswer) {
  struct Case {
    const char* name;
    int length, width, lpi;
    bool page_format_control;
    bool includes;
    LayoutOptions layout;
  } cases[] = {
      {"letter, 96 columns", 66, 96, 6, true, false, {}},
      {"no page format control, 132 columns", 66, 132, 6, false, false, {}},
      {"8 lines per inch, includes", 88, 80, 8, true, true, {}},
      {"layout options over the settings", 66, 132, 6, false, true, {80, 50, 8, true, {}}},
  };
  const std::string forms[] = {"", "text:", "pdf:"};
  for (const Case& t : cases) {
    for (const std::string& form : forms) {
      if (form == "pdf:" && !have_pdftotext()) continue;
      SCOPED_TRACE(std::string(t.name) + ", target " + (form.empty() ? "raw" : form));
      test::TestMachine m;
      write_program(m);
      m.write_settings("lpt1:", t.length, t.width, t.page_format_control, t.lpi);
      const std::string out = m.dir + "/out";
      if (!form.empty()) m.io.printer_ports.map("lpt1", test::target(form + out));
      auto listing = [&] {
        if (form.empty()) return test::without_free_space(*m.printer);
        if (form == "text:") return test::without_free_space(m.read_file("out"));
        return test::without_free_space(test::run_process({"pdftotext", "-layout", out, "-"}).out);
      };
      m.io.run.layout = t.layout;
      m.set_keys(std::string(t.includes ? "y" : "n") + "\r\r\r");
      ASSERT_EQ(m.run("/n=c:\\PROG.BAS"), 0);
      const std::string interactive = listing();
      ASSERT_GT(interactive.size(), 3000u);

      m.printer->clear();
      make_batch(m, {"c:\\PROG.BAS"}, m.io.clock->monotonic_ms());
      m.io.run.layout.includes = t.includes;
      const std::string settings = m.read_file("$morwe.nt$");
      ASSERT_EQ(m.run(""), 0);
      EXPECT_TRUE(listing() == interactive);
      EXPECT_EQ(m.io.status.lines(), "");
      EXPECT_EQ(m.read_file("$morwe.nt$"), settings);  // batch mode never writes it
    }
  }
}

TEST(BatchMode, SeveralFilesAreListedInTurnEachAsOnItsOwn) {
  test::TestMachine m;
  m.write_settings("lpt1:", 66, 80, true);
  m.write_file("A.BAS", program(70));
  m.write_file("SUB/B.BAS", program(15));
  auto alone = [&](const std::string& file) {
    m.printer->clear();
    make_batch(m, {file});
    EXPECT_EQ(m.run(""), 0) << file;
    // The printer test bytes go once, at the start.
    EXPECT_EQ(m.printer->substr(0, 2), "\x11\r");
    // Without these two bytes the listings can be joined: the combined run must equal one
    // "\x11\r", then a, then b.
    return m.printer->substr(2);
  };
  const std::string a = alone("c:\\A.BAS");
  const std::string b = alone("c:\\SUB\\B.BAS");
  EXPECT_NE(a.find("END LISTING [ c:\\A.BAS ]"), std::string::npos);

  m.printer->clear();
  make_batch(m, {"c:\\A.BAS", "c:\\NONE.BAS", "c:\\SUB\\B.BAS"});
  EXPECT_EQ(m.run(""), 1);
  // The missing file between the two leaves no bytes in the listing; it shows in the exit status
  // and the status line.
  EXPECT_TRUE(test::without_free_space(*m.printer) == test::without_free_space("\x11\r" + a + b));
  EXPECT_EQ(m.io.status.lines(), "stelvan: c:\\NONE.BAS: 53 FILE NOT FOUND\n");
  // A file that cannot be opened does not count as begun, so three files give two.
  EXPECT_EQ(m.io.listings.begun, 2);
  EXPECT_EQ(m.io.listings.ended, 2);
}

TEST(BatchMode, EachFailureIsOneLineAndTheOtherFilesAreListed) {
  struct Case {
    const char* file;
    const char* line;
  } cases[] = {
      {"c:\\NONE.BAS", "stelvan: c:\\NONE.BAS: 53 FILE NOT FOUND"},
      {"c:\\NODIR\\A.BAS", "stelvan: c:\\NODIR\\A.BAS: 76 PATH NOT FOUND"},
      {"c:\\PROG.EXE", "stelvan: c:\\PROG.EXE: wrong file type for this program"},
      {"c:\\X.Arc", "stelvan: c:\\X.Arc: wrong file type for this program"},
      {".BAS", "stelvan: .BAS: file blank"},
      {"PROG.BAS",
       "stelvan: PROG.BAS: 5 ILLEGAL FUNCTION CALL; a DOS path needs its drive letter, as in "
       "/n=c:PROG.BAS"},
      {"c:\\EMPTY.BAS", "stelvan: c:\\EMPTY.BAS: 62 INPUT PAST END"},
      {"c:\\E.BAS", "stelvan: c:\\E.BAS: line 3: include file 'NOPE.INC': 53 FILE NOT FOUND"},
      {"c:\\DEEP.BAS",
       "stelvan: c:\\DEEP.BAS: include C:\\D1.INC line 1: include file 'NO\\D2.INC': 76 PATH NOT "
       "FOUND"},
      // An include found beside the file that names it, in a folder of its own.
      {"c:\\SUB\\NEST.BAS",
       "stelvan: c:\\SUB\\NEST.BAS: include C:\\SUB\\N1.INC line 2: include file 'N2.INC': 53 FILE "
       "NOT FOUND"},
  };
  for (const auto& t : cases) {
    test::TestMachine m;
    m.write_settings("lpt1:", 66, 80, true);
    m.write_file("PROG.EXE", "MZ");
    m.write_file("EMPTY.BAS", "");
    m.write_file("E.BAS", "10 REM\r\n20 REM\r\n$INCLUDE NOPE.INC\r\n30 END\r\n");
    m.write_file("DEEP.BAS", "10 REM\r\n$INCLUDE D1.INC\r\n");
    m.write_file("D1.INC", "$INCLUDE NO\\D2.INC\r\n");
    m.write_file("SUB/NEST.BAS", "$INCLUDE N1.INC\r\n");
    m.write_file("SUB/N1.INC", "10 REM\r\n$INCLUDE N2.INC\r\n");
    m.write_file("OK.BAS", "10 END\r\n");
    make_batch(m, {t.file, "c:\\OK.BAS"});
    m.io.run.layout.includes = true;
    EXPECT_EQ(m.run(""), 1) << t.file;
    EXPECT_EQ(m.io.status.lines(), std::string(t.line) + "\n");
    EXPECT_NE(m.printer->find("END LISTING [ c:\\OK.BAS ]"), std::string::npos) << t.file;
  }
}

TEST(BatchMode, APrinterFailureEndsTheRun) {
  struct Case {
    size_t offset;
    int error;
    const char* line;
  } cases[] = {
      {0, 27, "stelvan: c:\\A.BAS: printer LPT1: 27 OUT OF PAPER; the printer took 0 bytes"},
      // The listing goes out at the end of its title page and at its end: the line read
      // is past the line printed, which the count of bytes taken tells.
      {1500, 24,
       "stelvan: c:\\A.BAS: line 70: printer LPT1: 24 DEVICE TIME OUT; the printer took 1500 "
       "bytes"},
  };
  for (const auto& t : cases) {
    test::TestMachine m;
    m.write_settings("lpt1:", 66, 80, true);
    m.write_file("A.BAS", program(70));
    m.write_file("B.BAS", "10 END\r\n");
    m.printer_failures = {{t.offset, t.error}};
    make_batch(m, {"c:\\A.BAS", "c:\\B.BAS"});
    EXPECT_EQ(m.run(""), 1);
    EXPECT_EQ(m.io.status.lines(), std::string(t.line) + "\n");
    EXPECT_EQ(m.printer->find("c:\\B.BAS"), std::string::npos);
  }
}

TEST(InteractiveRun, ExitStatusAndStopLineTellHowFarTheListingGot) {
  struct Case {
    const char* name;
    std::string keys;
    const char* file;
    int status;
    const char* stop_line;
    const char* listing_line;  // the end of the line on where the listing went
  } cases[] = {
      {"complete", "n\r\r\r", "c:\\A.BAS", 0, "", "(LPT1, text, 3 pages)\n"},
      {"keys ran out at the notice", "n\r\r", "c:\\A.BAS", 130,
       "stelvan: the keys on standard input ran out at the paper notice\n", "nothing was listed"},
      {"error stop at an include", "y\r\r\r\r", "c:\\E.BAS", 1,
       "stelvan: stopped at line 3 of c:\\E.BAS: include file 'NOPE.INC': 53 FILE NOT FOUND\n",
       "(LPT1, text, 2 pages), stopped before its end\n"},
      {"error stop in an include file", "y\r\r\r\r", "c:\\DEEP.BAS", 1,
       "stelvan: stopped at line 2 of C:\\D1.INC (an include of c:\\DEEP.BAS): include file "
       "'NOPE.INC': 53 FILE NOT FOUND\n",
       "stopped before its end\n"},
      {"error report left by the end of the keys", "y\r\r\r", "c:\\E.BAS", 130,
       "stelvan: the keys on standard input ran out at the error report\n",
       "stopped before its end\n"},
      {"empty main file", "n\r\r\r\r", "c:\\EMPTY.BAS", 1,
       "stelvan: stopped at c:\\EMPTY.BAS: 62 INPUT PAST END\n", "stopped before its end\n"},
      {"no drive letter", "\r", "A.BAS", 1,
       "stelvan: stopped at A.BAS: 5 ILLEGAL FUNCTION CALL; a DOS path needs its drive letter, "
       "as in /n=c:A.BAS\n",
       ""},
  };
  for (const auto& t : cases) {
    SCOPED_TRACE(t.name);
    test::TestMachine m;
    m.write_settings("lpt1:", 66, 80, true);
    m.write_file("A.BAS", program(70));
    m.write_file("E.BAS", "10 REM\r\n20 REM\r\n$INCLUDE NOPE.INC\r\n30 END\r\n");
    m.write_file("EMPTY.BAS", "");
    m.write_file("DEEP.BAS", "10 REM\r\n$INCLUDE D1.INC\r\n");
    m.write_file("D1.INC", "10 REM\r\n$INCLUDE NOPE.INC\r\n");
    m.io.printer_ports.map("lpt1", test::target("text:" + m.dir + "/out.txt"));
    m.set_keys(t.keys);
    EXPECT_EQ(m.run(std::string("/n=") + t.file), t.status);
    EXPECT_EQ(m.io.status.lines(), t.stop_line);
    std::string report = report_text(m.io.printer_ports.reports(), m.io.listings);
    if (*t.listing_line == '\0') {
      EXPECT_EQ(report, "");
    } else {
      EXPECT_NE(report.find(t.listing_line), std::string::npos) << report;
    }
  }
}

TEST(InteractiveRun, ThePauseScreensStopEndsTheRunWith130) {
  test::TestMachine m;
  m.write_settings("lpt1:", 66, 80, true);
  // Long enough that the listing is still going when Escape arrives.
  m.write_file("A.BAS", program(400));
  // The three Enters start the listing; the s is left over for the pause screen that Escape brings
  // up.
  m.set_keys("n\r\r\rs", true)
      .interrupt([&] { return m.row(4).rfind("listing  ", 0) == 0; }, test::escape_key());
  EXPECT_EQ(m.run("/n=c:\\A.BAS"), 130);
  EXPECT_EQ(m.io.listings.begun, 1);
  EXPECT_EQ(m.io.listings.ended, 0);
}

TEST(LayoutOptions, TheSetupScreenShowsThemAndSavesThemOnlyWhenAnItemChanges) {
  struct Case {
    const char* name;
    std::string keys;
    bool saved;
  } cases[] = {
      {"accepted as shown", "\r\r", false},
      {"an item changed", "4\r\r", true},  // 8 lines per inch back to 6
  };
  for (const auto& t : cases) {
    SCOPED_TRACE(t.name);
    test::TestMachine m;
    m.write_settings("lpt1:", 66, 132, false);
    m.write_file("A.BAS", "10 END\r\n");
    const std::string before = m.read_file("$morwe.nt$");
    // The length is left open, so it follows from the saved one: 66 lines at 6 per inch are 11
    // inches, which at 8 per inch make the 88 lines expected below.
    m.io.run.layout = {80, std::nullopt, 8, true, false};
    std::vector<std::string> shown;
    auto& keys = m.set_keys(t.keys);
    keys.before_read = [&](bool) {
      // Rows are taken at the first key read on the setup screen, before the 4 can change an item;
      // the test for an empty `shown` keeps later reads from replacing them.
      if (shown.empty() && m.row(5, 2).find("Program Setup Screen") != std::string::npos)
        shown = {m.row(10, 2), m.row(12, 2), m.row(14, 2)};
    };
    // No include question: the keys go to the setup screen and the notice.
    EXPECT_EQ(m.run("/n=c:\\A.BAS"), 0);
    // Stops here if the setup screen never came up, as the lines below index into `shown`.
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0], "    2: Page Width (chars)          :   80");
    EXPECT_EQ(shown[1], "    3: Page Length (lines)         :   88");
    EXPECT_EQ(shown[2], "    4: Printing Lines Per Inch     :   8");
    const std::string after = m.read_file("$morwe.nt$");
    if (t.saved) {
      // Changing one item saves the whole layout: the width of 80 from the options replaces 132,
      // and the length is 66 again now that 11 inches are counted at 6 lines each.
      EXPECT_NE(after.find("\r\n 66\r\n 80\r\n 6\r\n 8\r\n\f\r\n"), std::string::npos) << after;
    } else {
      EXPECT_EQ(after, before);
    }
  }
}

}  // namespace
}  // namespace stelvan
