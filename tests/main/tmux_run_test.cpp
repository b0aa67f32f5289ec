// The real program in a real terminal (tmux): the screens a person sees, the listing it
// prints, the screen log matching the terminal, and the terminal given back at the end.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/process.h"

namespace stelvan {
namespace {

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The last screen of a screen log, as 25 rows without trailing blanks.
std::string last_logged_screen(const std::string& log) {
  size_t at = log.rfind("@@ screen");
  if (at == std::string::npos) return "";
  std::istringstream rows(log.substr(log.find('\n', at) + 1));
  std::string row, out;
  for (int r = 0; r < 25 && std::getline(rows, row); ++r) {
    row.erase(row.find_last_not_of(' ') + 1);
    out += row + "\n";
  }
  return out;
}

std::string trimmed_rows(const std::string& pane) {
  std::istringstream rows(pane);
  std::string row, out;
  for (int r = 0; r < 25 && std::getline(rows, row); ++r) {
    row.erase(row.find_last_not_of(' ') + 1);
    out += row + "\n";
  }
  return out;
}

TEST(RealTerminal, AListingRunInTmux) {
  if (test::run_process({"tmux", "-V"}).status != 0) GTEST_SKIP() << "no tmux";
  std::string dir =
      (std::filesystem::temp_directory_path() / ("stelvan-tmux-" + std::to_string(::getpid())))
          .string();
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  std::ofstream(dir + "/PROG.BAS", std::ios::binary) << "10 PRINT \"HELLO\"\r\n20 END\r\n";
  std::string log = dir + "/screen.log";
  test::TmuxSession tmux({"env", "TERM=xterm-256color", STELVAN_BINARY,
                          "--fixed-clock=1992-09-23T10:15:00", "--drive=C:" + dir,
                          "--lpt1=" + dir + "/OUT.PRN", "--screen-log=" + log, "/n=c:\\prog.bas"});
  ASSERT_TRUE(tmux.started());
  ASSERT_TRUE(tmux.wait_for("do You Want To List All Programs found IN $include Statements ?"));
  tmux.send_keys({"n", "Enter"});
  ASSERT_TRUE(tmux.wait_for("Program Setup Screen"));
  // What the terminal shows is what the screen log says was shown.
  std::string pane;
  for (int i = 0; i < 40; ++i) {
    pane = trimmed_rows(tmux.capture());
    if (pane == last_logged_screen(slurp(log))) break;
    usleep(50000);
  }
  EXPECT_EQ(pane, last_logged_screen(slurp(log)));
  EXPECT_NE(pane.find("    1: Current Printer      :   lpt1:"), std::string::npos) << pane;
  tmux.send_keys({"Enter"});
  ASSERT_TRUE(tmux.wait_for("SET PAPER TO TOP OF FORM"));
  tmux.send_keys({"Enter"});
  ASSERT_TRUE(tmux.wait_for("D O N E"));
  for (int i = 0; i < 100 && !tmux.ended(); ++i) usleep(50000);
  EXPECT_TRUE(tmux.ended());
  // The terminal is back on its normal screen, where the last screen is printed.
  std::string after = tmux.capture();
  EXPECT_NE(after.find("D O N E"), std::string::npos);
  std::string listing = slurp(dir + "/OUT.PRN");
  EXPECT_NE(listing.find("10 PRINT \"HELLO\"\r\n20 END\r\n"), std::string::npos);
  EXPECT_NE(listing.find("END LISTING [ c:\\prog.bas ]"), std::string::npos);
  std::filesystem::remove_all(dir);
}

TEST(RealTerminal, ATerminalThatCannotPlaceTheCursorGetsOneLine) {
  if (test::run_process({"tmux", "-V"}).status != 0) GTEST_SKIP() << "no tmux";
  struct Case {
    std::vector<std::string> env;
    std::string line;
  };
  const Case cases[] = {
      {{"TERM=dumb"},
       "stelvan: terminal 'dumb' cannot move the cursor; set TERM to a full-screen type"},
      {{"TERM=no-such-term"},
       "stelvan: unknown terminal type 'no-such-term'; set TERM to a full-screen type"},
      {{"-u", "TERM"}, "stelvan: TERM is not set; set it to a full-screen terminal type"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.line);
    // The shell writes the exit status: tmux does not always have it for a command that
    // ends this soon.
    // ncurses keeps memory it never frees when it cannot set up a terminal.
    std::vector<std::string> command = {"env"};
    command.insert(command.end(), k.env.begin(), k.env.end());
    command.push_back("ASAN_OPTIONS=detect_leaks=0");
    for (const char* word : {"sh", "-c", "\"$0\"; echo \"exit status $?\"", STELVAN_BINARY})
      command.push_back(word);
    test::TmuxSession tmux(command);
    ASSERT_TRUE(tmux.started());
    for (int i = 0; i < 100 && !tmux.ended(); ++i) usleep(50000);
    ASSERT_TRUE(tmux.ended());
    // The terminal shows the one line and nothing else.
    std::string shown = tmux.capture_with_history();
    shown = shown.substr(0, shown.find("Pane is dead"));
    shown.erase(shown.find_last_not_of('\n') + 1);
    EXPECT_EQ(shown, k.line + "\nexit status 2");
  }
}

}  // namespace
}  // namespace stelvan
