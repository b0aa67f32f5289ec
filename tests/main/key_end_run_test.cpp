// Key sources that end at each screen that waits for a key, in-process: scripted keys that
// run out end the run there with a line naming the screen, a terminal that goes away ends
// it as Ctrl+Break does; neither stops a listing that needs no key.
#include <gtest/gtest.h>

#include "runtime/errors.h"
#include "support/host_files.h"
#include "support/machine.h"
#include "support/process.h"

namespace stelvan {
namespace {

struct WaitCase {
  const char* screen;
  std::string keys;  // the keys that bring the run to the screen
  std::string tail;
  bool failing_printer = false;  // the printer test fails with 24
};

const WaitCase kWaits[] = {
    {"the include question", "", "/n=c:\\A.BAS"},
    {"the setup screen", "n\r", "/n=c:\\A.BAS"},
    // Item 4 changed (6 lines per inch to 8), which is saved only once the screen is left.
    {"the setup screen", "n\r4", "/n=c:\\A.BAS"},
    {"the paper notice", "n\r\r", "/n=c:\\A.BAS"},
    // Escape at the setup screen: the pause screen comes once that wait has its Enter.
    {"the pause screen", "n\r\x1b\r", "/n=c:\\A.BAS"},
    {"the error report", "y\r\r\r", "/n=c:\\E.BAS"},
    {"the printer question", "n\r\r\r", "/n=c:\\A.BAS", true},
    {"the file finder", "", ""},
    {"the file finder", "c", ""},
};

void set_up(test::TestMachine& m, const WaitCase& w) {
  m.write_settings("lpt1:", 66, 80, true);
  m.write_file("A.BAS", "10 PRINT \"A\"\r\n20 END\r\n");
  m.write_file("E.BAS", "10 REM\r\n$INCLUDE NOPE.INC\r\n");
  if (w.failing_printer) m.printer_failures = {{0, kDeviceTimeout}};
}

TEST(KeysThatEnd, ScriptedKeysRunningOutEndTheRunAtTheScreenThatWaits) {
  for (const WaitCase& w : kWaits) {
    SCOPED_TRACE(w.screen + std::string(" after '") + w.keys + "'");
    test::TestMachine m;
    set_up(m, w);
    const std::string settings = m.read_file("$morwe.nt$");
    test::ScriptedKeys& keys = m.set_keys(w.keys);
    EXPECT_EQ(m.run(w.tail), kStatusEndedByUser);
    EXPECT_EQ(m.read_file("$morwe.nt$"), settings);
    EXPECT_EQ(keys.keys_left(), 0u);
    const std::string line =
        w.keys.empty()
            ? std::string("stelvan: no keys came on standard input, and ") + w.screen +
                  " needs one\n"
            : std::string("stelvan: the keys on standard input ran out at ") + w.screen + "\n";
    EXPECT_EQ(m.io.status.lines(), line);
  }
}

TEST(KeysThatEnd, ATerminalThatGoesAwayEndsTheRunAsAStopDoes) {
  for (const WaitCase& w : kWaits) {
    SCOPED_TRACE(w.screen + std::string(" after '") + w.keys + "'");
    test::TestMachine m;
    set_up(m, w);
    const std::string settings = m.read_file("$morwe.nt$");
    m.set_keys(w.keys, /*interactive=*/true);
    EXPECT_EQ(m.run(w.tail), kStatusEndedByUser);
    EXPECT_EQ(m.io.status.lines(), "");
    EXPECT_EQ(m.read_file("$morwe.nt$"), settings);
  }
}

TEST(KeysThatEnd, KeysThatLastToTheListingLeaveItToItsEnd) {
  test::TestMachine m;
  set_up(m, kWaits[0]);
  m.set_keys("n\r\r\r");
  EXPECT_EQ(m.run("/n=c:\\A.BAS"), 0);
  EXPECT_NE(m.printer->find("END LISTING [ c:\\A.BAS ]"), std::string::npos);
  EXPECT_EQ(m.io.status.lines(), "");
}

// The program with its keys from a file on standard input, its screens to a pipe: the
// first screen that needs a key after the last one ends the run with one line. Run under
// timeout(1), so that a program that would wait for ever is killed and the test fails.
TEST(KeysThatEnd, TheProgramSaysWhereItsKeysRanOut) {
  test::TempFolder folder;
  folder.file("A.BAS", "10 PRINT \"A\"\r\n20 END\r\n");
  folder.file("E.BAS", "10 REM\r\n$INCLUDE NOPE.INC\r\n");
  const std::string dir = folder.path();
  struct Case {
    std::string keys;
    std::vector<std::string> args;
    int status;
    std::string line;  // "" for none
  };
  const std::string ran_out = "stelvan: the keys on standard input ran out at ";
  const Case cases[] = {
      {"",
       {"/n=c:A.BAS"},
       130,
       "stelvan: no keys came on standard input, and the include question needs one"},
      {"n\r", {"/n=c:A.BAS"}, 130, ran_out + "the setup screen"},
      {"n\r\r", {"/n=c:A.BAS"}, 130, ran_out + "the paper notice"},
      {"n\r\x1b\r", {"/n=c:A.BAS"}, 130, ran_out + "the pause screen"},
      {"y\r\r\r", {"/n=c:E.BAS"}, 130, ran_out + "the error report"},
      {"n\r\r\r", {"--lpt1=/dev/full", "/n=c:A.BAS"}, 130, ran_out + "the printer question"},
      {"c", {}, 130, ran_out + "the file finder"},
      // Keys that last to the listing: it runs to its end.
      {"n\r\r\r", {"/n=c:A.BAS"}, 0, ""},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.line.empty() ? "complete" : k.line);
    std::vector<std::string> args = {"timeout",          "20",
                                     STELVAN_BINARY,     "--fixed-clock=1992-09-23T10:15:00",
                                     "--drive=C:" + dir, "--lpt1=" + dir + "/OUT.PRN"};
    args.insert(args.end(), k.args.begin(), k.args.end());
    test::ProcessResult r = test::run_process(args, k.keys);
    EXPECT_EQ(r.status, k.status) << r.err;
    if (k.line.empty())
      EXPECT_FALSE(test::has(r.err, "keys")) << r.err;
    else
      EXPECT_TRUE(test::has(r.err, k.line + "\n")) << r.err;
  }
}

}  // namespace
}  // namespace stelvan
