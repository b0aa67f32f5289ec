// The error report screen (message, class block, device and place lines, the answer
// loop, the display pages) and the general error trap.
#include "shell/error_report.h"

#include <gtest/gtest.h>

#include "runtime/console.h"
#include "runtime/traps.h"
#include "support/machine.h"
#include "support/screen_answers.h"
#include "text/text_ops.h"

namespace stelvan {
namespace {

using Report = test::ScreenAnswers::Report;

// A row as row_text returns it is always 80 characters wide, so whole rows can be compared with
// this one.
const std::string kBlankRow(80, ' ');

// A machine whose working screen (page 0) shows a few lines, with the report's answers
// typed when its prompt is on the screen.
struct ReportBench {
  test::TestMachine m;
  // Built from m.io, so m must be declared before it.
  Ctx c{m.io, RunState{}};
  std::shared_ptr<test::ScreenAnswers> answers;
  std::vector<std::string> page0_before;

  // An empty string in typed stands for RETURN alone. The snapshot of page 0 is taken last, after
  // the two lines are printed, so that a test can tell a restored screen from a blank one.
  explicit ReportBench(std::vector<std::string> typed, bool mono = false) {
    c.st.monochrome_display = mono ? 10 : 0;
    answers = test::answer_screens(m, "n", std::move(typed));
    print_at(c, 2, 1, "listing  c:\\src\\prog.bas");
    print_at(c, 4, 1, "TO lpt1:");
    page0_before = page(0);
  }
  // Screen rows count from 1 but the vector from 0: row 10 of the screen is rows[9]. Report::at
  // takes screen rows and columns, both from 1.
  std::vector<std::string> page(int p) const {
    std::vector<std::string> rows;
    for (int r = 1; r <= Screen::kRows; ++r) rows.push_back(m.io.screen.row_text(p, r));
    return rows;
  }
  const Report& shown(size_t i = 0) const { return answers->reports.at(i); }
};

// Indexed by error class, 1 to 3; entry 0 is a filler. The texts are compared character for
// character, so the double blanks and the closing 8 are part of the expectation.
const char* const kClassBlock[4][3] = {
    {},
    {"PROGRAM PROBLEM;   PROGRAM IS STOPPING",
     "PRINT THE SCREEN IF YOU WANT TO SAVE THIS INFORMATION", "PRESS RETURN TO END THE PROGRAM8"},
    {"CORRECT THE PROBLEM IF POSSIBLE ; THEN", "PRESS RETURN  KEY TO RETRY LAST INSTRUCTION",
     "OR PRESS 'Q' TO END THE PROGRAM"},
    {"PRESS THE RETURN KEY TO REENTER", "THE CORRECT DATA (MAYBE)",
     "OR PRESS 'Q' TO END THE PROGRAM"},
};
// The starting column of each line above, counted from 1, in the same order. The lines stand in
// screen rows 14 to 16.
const int kClassColumns[4][3] = {{}, {22, 15, 25}, {22, 20, 26}, {26, 29, 26}};

TEST(ErrorReport, FileNotFoundOnAColourDisplay) {
  ReportBench b({""});
  EXPECT_EQ(error_report(b.c, 53), ReportAnswer::reenter);
  ASSERT_EQ(b.answers->reports.size(), 1u);
  const Report& r = b.shown();
  // Composed on page 1 and shown there; page 0 keeps the working screen throughout.
  EXPECT_EQ(r.visible_page, 1);
  EXPECT_EQ(r.rows[9], kBlankRow);
  EXPECT_EQ(r.rows[10], std::string(39, ' ') + "53" + std::string(39, ' '));
  EXPECT_EQ(r.at(12, 34, 15), "FILE NOT FOUND ");
  EXPECT_EQ(r.at(12, 1, 33), std::string(33, ' '));
  EXPECT_EQ(r.at(13, 40, 3), " 3 ");
  EXPECT_EQ(r.at(14, 26, 31), "PRESS THE RETURN KEY TO REENTER");
  EXPECT_EQ(r.at(15, 29, 24), "THE CORRECT DATA (MAYBE)");
  EXPECT_EQ(r.at(16, 26, 31), "OR PRESS 'Q' TO END THE PROGRAM");
  EXPECT_EQ(r.rows[5], kBlankRow);
  EXPECT_EQ(r.rows[6], kBlankRow);
  EXPECT_EQ(r.at(18, 34, 13), "LINE  # =  0 ");
  EXPECT_EQ(r.at(19, 29, 21), "PROGRAM ADDRESS =  0 ");
  EXPECT_EQ(r.at(20, 27, 26), "CURRENT ERROR NUMBER = 53 ");
  EXPECT_EQ(r.at(23, 1, 20), "     <CR> OR <Q>  ? ");
  // Afterwards the report's page is blank and the working screen is shown again.
  EXPECT_EQ(b.page(0), b.page0_before);
  for (const auto& row : b.page(1)) EXPECT_EQ(row, kBlankRow);
  EXPECT_EQ(b.m.io.screen.active_page(), 0);
  EXPECT_EQ(b.m.io.screen.visible_page(), 0);
  EXPECT_EQ(b.c.st.control_code, 3);
}

TEST(ErrorReport, MessagesClassesAndTheirPlaces) {
  struct Case {
    int error;
    int row;  // row of the number; 0 when nothing is written in rows 10 to 12
    int number_col;
    int message_col;
    const char* message;
    int cls;
  } cases[] = {
      {7, 10, 41, 35, "OUT OF MEMORY", 1},
      {14, 10, 40, 32, "OUT OF STRING SPACE", 1},
      {24, 10, 40, 34, "DEVICE TIME OUT", 2},
      {25, 10, 40, 35, "DEVICE FAULT", 2},
      {27, 10, 40, 35, "OUT OF PAPER", 2},
      {57, 10, 40, 33, "DEVICE I/O ERROR", 2},
      {58, 11, 40, 32, "FILE ALREADY EXISTS", 3},
      {61, 10, 40, 37, "DISK FULL", 3},
      {62, 10, 40, 34, "INPUT PAST END", 1},
      {64, 10, 40, 35, "BAD FILE NAME", 3},
      {67, 11, 40, 34, "TOO MANY FILES", 3},
      {68, 10, 40, 32, "DEVICE UNAVAILABLE", 2},
      {69, 10, 40, 26, "COMMUNICATIONS BUFFER OVERFLOW", 1},
      {71, 10, 40, 34, "DISK NOT READY", 2},
      {72, 10, 40, 33, "DISK MEDIA ERROR", 2},
      {75, 10, 40, 29, "PATH / FILE ACCESS ERROR", 3},
      {76, 10, 40, 34, "PATH NOT FOUND", 3},
      {5, 0, 0, 0, "", 1},
      {9, 0, 0, 0, "", 1},
      {52, 0, 0, 0, "", 1},
  };
  for (const auto& t : cases) {
    ReportBench b({""});
    EXPECT_EQ(static_cast<int>(error_report(b.c, static_cast<float>(t.error))), t.cls) << t.error;
    const Report& r = b.shown();
    if (t.row == 0) {
      for (int row = 10; row <= 12; ++row) EXPECT_EQ(r.rows[row - 1], kBlankRow) << t.error;
    } else {
      std::string number = std::to_string(t.error);
      std::string message = t.message;
      EXPECT_EQ(r.at(t.row, t.number_col - 1, number.size() + 2), " " + number + " ") << t.error;
      EXPECT_EQ(r.at(t.row + 1, t.message_col - 1, message.size() + 2), " " + message + " ")
          << t.error;
      if (t.row == 11) {
        EXPECT_EQ(r.rows[9], kBlankRow) << t.error;
      }
    }
    EXPECT_EQ(r.at(13, 41, 1), std::to_string(t.cls)) << t.error;
    for (int i = 0; i < 3; ++i) {
      std::string text = kClassBlock[t.cls][i];
      EXPECT_EQ(r.at(14 + i, kClassColumns[t.cls][i], text.size()), text) << t.error;
    }
    std::string current = "CURRENT ERROR NUMBER =" + number_text(t.error);
    EXPECT_EQ(r.at(20, 27, current.size()), current) << t.error;
  }
}

// The device lines need both a recorded device name and an error of class 2 or 3. The name
// decides, not the code: a code of 0 is still shown, an empty name hides both lines. The failure
// need not belong to the current error, as the file error after the printer failure shows.
TEST(ErrorReport, TheLastDeviceFailureIsShownForRetryAndReenterClasses) {
  struct Case {
    const char* name;
    int error;
    // The code is shown in binary without leading zeros: 0x0002 becomes 10, and 0x8009 becomes
    // 1000000000001001.
    DeviceFailure device;
    std::string row6;  // from column 26
    std::string row7;  // from column 32
  } cases[] = {
      {"disk not ready", 71, {"C:", 0x0002}, "LAST DEVICE IN ERROR = C:", "Error Code = 10"},
      {"printer out of paper, then a file error",
       53,
       {"LPT1    ", 0x8009},
       "LAST DEVICE IN ERROR = LPT1    ",
       "Error Code = 1000000000001001"},
      {"code 0", 24, {"LPT2    ", 0}, "LAST DEVICE IN ERROR = LPT2    ", "Error Code = 0"},
      {"no device failure yet", 71, {"", 0}, "", ""},
      {"stop class", 9, {"LPT1    ", 0x8009}, "", ""},
      {"stop class in the table", 62, {"C:", 0x000C}, "", ""},
  };
  for (const auto& t : cases) {
    ReportBench b({""});
    b.c.st.last_device_error = t.device;
    error_report(b.c, static_cast<float>(t.error));
    const Report& r = b.shown();
    if (t.row6.empty()) {
      EXPECT_EQ(r.rows[5], kBlankRow) << t.name;
      EXPECT_EQ(r.rows[6], kBlankRow) << t.name;
    } else {
      // The padding fills the row to 80 columns, 25 before the text and 55 for text and rest, so
      // the comparison also proves that nothing else is on the row.
      EXPECT_EQ(r.rows[5], std::string(25, ' ') + t.row6 + std::string(55 - t.row6.size(), ' '))
          << t.name;
      EXPECT_EQ(r.rows[6], std::string(31, ' ') + t.row7 + std::string(49 - t.row7.size(), ' '))
          << t.name;
    }
    EXPECT_EQ(r.rows[7], kBlankRow) << t.name;
  }
}

TEST(ErrorReport, CheckpointAndProgramAddressLines) {
  ReportBench b({""});
  // Larger than a signed 16-bit integer can hold, and the address below has eight digits; both
  // must appear in full, without rounding or an exponent.
  b.c.st.checkpoint_number = 62502;
  b.c.st.error_location = 12345678;
  error_report(b.c, 27);
  const Report& r = b.shown();
  EXPECT_EQ(r.rows[17], std::string(33, ' ') + "LINE  # =  62502 " + std::string(30, ' '));
  EXPECT_EQ(r.rows[18],
            std::string(28, ' ') + "PROGRAM ADDRESS =  12345678 " + std::string(24, ' '));
  EXPECT_EQ(r.rows[19], std::string(26, ' ') + "CURRENT ERROR NUMBER = 27 " + std::string(28, ' '));
}

TEST(ErrorReport, OnlyQAndTheEmptyAnswerLeaveTheLoop) {
  struct Case {
    std::vector<std::string> typed;
    ReportAnswer result;
  } cases[] = {
      {{"q"}, ReportAnswer::quit},           {{"Q"}, ReportAnswer::quit},
      {{"  q"}, ReportAnswer::quit},         {{"q,more"}, ReportAnswer::quit},
      {{"\"q\""}, ReportAnswer::quit},       {{""}, ReportAnswer::retry},
      {{"   "}, ReportAnswer::retry},        {{"yes", ""}, ReportAnswer::retry},
      {{"x", "1", "q"}, ReportAnswer::quit}, {{"quit", "q"}, ReportAnswer::quit},
      {{"n", ""}, ReportAnswer::retry},
  };
  for (const auto& t : cases) {
    ReportBench b(t.typed);
    EXPECT_EQ(error_report(b.c, 24), t.result) << t.typed[0];
    EXPECT_EQ(b.c.st.control_code, static_cast<float>(t.result)) << t.typed[0];
    // The prompt was shown once for every answer typed.
    EXPECT_EQ(b.answers->reports.size(), t.typed.size()) << t.typed[0];
  }
}

TEST(ErrorReport, OnAMonochromeDisplayEverythingHappensOnPageZero) {
  ReportBench b({""}, /*mono=*/true);
  EXPECT_EQ(error_report(b.c, 53), ReportAnswer::reenter);
  const Report& r = b.shown();
  EXPECT_EQ(r.visible_page, 0);
  EXPECT_EQ(r.at(11, 40, 2), "53");
  EXPECT_EQ(r.at(12, 34, 14), "FILE NOT FOUND");
  EXPECT_EQ(r.rows[1], kBlankRow);  // the working screen was cleared for the report
  for (const auto& row : b.page(0)) EXPECT_EQ(row, kBlankRow);
  for (const auto& row : b.page(1)) EXPECT_EQ(row, kBlankRow);
  EXPECT_EQ(b.m.io.screen.active_page(), 0);
  EXPECT_EQ(b.m.io.screen.visible_page(), 0);
}

// Only class 2 with an empty answer runs the step again. Q gives control 0, and classes 1 and 3
// stop the program even when RETURN is pressed, with their class on the CONTROL line.
TEST(GeneralErrorTrap, RetriesTheRetryClassAndStopsForEverythingElse) {
  struct Case {
    int error;
    std::string answer;
    int control;  // the code shown on the CONTROL line; 2: retried
  } cases[] = {
      {24, "", 2},  {27, "", 2}, {57, "", 2},  {25, "", 2}, {71, "", 2},
      {24, "q", 0}, {53, "", 3}, {64, "Q", 0}, {9, "", 1},  {62, "", 1},
  };
  for (const auto& t : cases) {
    ReportBench b({t.answer});
    install_trap(b.c, general_error_trap);
    int calls = 0;
    bool done = false;
    // The status is -1 when the step returns normally, and the program's exit status when the trap
    // ends the program.
    int status = test::end_status([&] {
      done = run_step(b.c, [&] {
        // Fails on the first call only, so a retry succeeds and calls ends at 2. The second value
        // is the address that the report and the final line must repeat.
        if (++calls == 1) throw BasicError{t.error, 4242};
      });
    });
    ASSERT_EQ(b.answers->reports.size(), 1u) << t.error;
    const Report& r = b.shown();
    // The test sets no checkpoint itself; 9100 comes with the general trap, and is left in the
    // state too.
    EXPECT_EQ(r.at(18, 34, 16), "LINE  # =  9100 ") << t.error;
    EXPECT_EQ(r.at(19, 29, 24), "PROGRAM ADDRESS =  4242 ") << t.error;
    EXPECT_EQ(b.c.st.checkpoint_number, 9100) << t.error;
    EXPECT_EQ(b.c.st.trapped_error, static_cast<float>(t.error)) << t.error;
    EXPECT_EQ(b.c.st.error_location, 4242) << t.error;
    if (t.control == 2) {
      EXPECT_EQ(status, -1) << t.error;  // went on
      EXPECT_EQ(calls, 2) << t.error;
      EXPECT_TRUE(done) << t.error;
      EXPECT_EQ(b.page(0), b.page0_before) << t.error;
      continue;
    }
    EXPECT_EQ(status, 1) << t.error;
    EXPECT_EQ(calls, 1) << t.error;
    std::vector<std::string> rows = b.page(0);
    EXPECT_EQ(rows[0].substr(0, 12), "CONTROL  " + std::to_string(t.control) + "  ") << t.error;
    EXPECT_EQ(rows[1].substr(0, 31), "PROGRAM CANT RETRY THIS ERROR  ") << t.error;
    EXPECT_EQ(rows[2].substr(0, 16), "PROGRAM STOPPED ") << t.error;
    // Row 4 stays empty between the three lines of the stop message and the final error line in
    // row 5.
    EXPECT_EQ(rows[3], kBlankRow) << t.error;
    std::string final_line = "Error " + std::to_string(t.error) + " at pgm-ctr: 4242";
    EXPECT_EQ(rows[4], final_line + std::string(80 - final_line.size(), ' ')) << t.error;
    for (size_t i = 5; i < rows.size(); ++i) EXPECT_EQ(rows[i], kBlankRow) << t.error;
  }
}

TEST(GeneralErrorTrap, AnOperationThatFailsAgainEntersTheTrapAgain) {
  ReportBench b({"", "", ""});
  install_trap(b.c, general_error_trap);
  int calls = 0;
  run_step(b.c, [&] {
    // Calls 1 and 3 time out, call 2 runs out of paper and call 4 succeeds. Each failure takes one
    // of the three empty answers, and each report must show the error of its own round.
    if (++calls <= 3) raise_error(calls == 2 ? kOutOfPaper : kDeviceTimeout);
  });
  EXPECT_EQ(calls, 4);
  ASSERT_EQ(b.answers->reports.size(), 3u);
  EXPECT_EQ(b.shown(1).at(11, 35, 12), "OUT OF PAPER");
  EXPECT_EQ(b.shown(2).at(11, 34, 15), "DEVICE TIME OUT");
}

// A leave verdict makes run_step return false without a second call and without a report. The
// in_trap mark must be cleared as well, or the next step's error would count as one raised inside
// a trap.
TEST(ErrorTraps, ATrapThatLeavesEndsTheStepAtOnce) {
  ReportBench b({});
  install_trap(b.c, [](Ctx&, const BasicError&) { return TrapVerdict::leave; });
  int calls = 0;
  EXPECT_FALSE(run_step(b.c, [&] {
    ++calls;
    raise_error(kDiskFull);
  }));
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(b.c.st.in_trap);
  EXPECT_TRUE(run_step(b.c, [] {}));
  EXPECT_TRUE(b.answers->reports.empty());
}

// The inner step fails with 57 while the trap is still handling 24. The program ends at once with
// status 1 and names the inner error, so the retry verdict is never reached.
TEST(GeneralErrorTrap, AnErrorWhileATrapRunsEndsTheProgramWithItsNumber) {
  ReportBench b({});
  install_trap(b.c, [](Ctx& c, const BasicError&) {
    run_step(c, [] { raise_error(kDeviceIoError); });
    return TrapVerdict::retry;
  });
  EXPECT_EQ(test::end_status([&] { run_step(b.c, [] { raise_error(kDeviceTimeout); }); }), 1);
  EXPECT_TRUE(b.answers->reports.empty());
  EXPECT_EQ(b.c.st.active_trap, nullptr);
  // rfind with position 0 tests only the start of the row, since the address that follows is not
  // fixed here.
  EXPECT_EQ(b.m.io.screen.row_text(0, 6).rfind("Error 57 at pgm-ctr: ", 0), 0u)
      << b.m.io.screen.row_text(0, 6);
}

}  // namespace
}  // namespace stelvan

namespace stelvan {
namespace {

TEST(GeneralErrorTrap, ADriveThatIsNotReadyBecomesTheLastDeviceInError) {
  ReportBench b({"q"});
  install_trap(b.c, general_error_trap);
  // No test line maps drive x:, so resolving fails and check raises the error. The answer Q then
  // ends the program, which surfaces as ProgramEnd.
  EXPECT_THROW(run_step(b.c, [&] { check(b.m.io.drives.resolve_existing("x:\\PROG.BAS").error); }),
               ProgramEnd);
  const Report& r = b.shown();
  // The name appears in upper case although the path had a small x, and the test never sets
  // last_device_error itself. That the line shows at all means the error is not of the stop class.
  EXPECT_EQ(r.at(6, 26, 25), "LAST DEVICE IN ERROR = X:");
  EXPECT_EQ(r.at(7, 32, 15), "Error Code = 10");
  EXPECT_EQ(b.c.st.last_device_error.name, "X:");
}

}  // namespace
}  // namespace stelvan
