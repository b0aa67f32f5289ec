// The real program in a real terminal (tmux): the screens a person sees, the listing it
// prints, the screen log matching the terminal, the terminal given back at the end, and
// the screens shown while a printer does not take its bytes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <sstream>
#include <thread>

#include "support/host_files.h"
#include "support/process.h"
#include "support/source_text.h"

namespace stelvan {
namespace {

using test::has;

// Rows of a pane or screen, at most 25, without trailing blanks.
std::string trimmed_rows(const std::string& pane) {
  std::istringstream rows(pane);
  std::string row, out;
  for (int r = 0; r < 25 && std::getline(rows, row); ++r) {
    row.erase(row.find_last_not_of(' ') + 1);
    out += row + "\n";
  }
  return out;
}

// The last screen of a screen log, as 25 rows without trailing blanks.
std::string last_logged_screen(const std::string& log) {
  size_t at = log.rfind("@@ screen");
  if (at == std::string::npos) return "";
  return trimmed_rows(log.substr(log.find('\n', at) + 1));
}

// A run in tmux, with a folder of its own as drive C:.
class RealTerminal : public ::testing::Test {
 protected:
  void SetUp() override {
    if (test::run_process({"tmux", "-V"}).status != 0) GTEST_SKIP() << "no tmux";
    ASSERT_FALSE(dir.empty());
  }

  test::TempFolder folder;
  const std::string& dir = folder.path();
};

TEST_F(RealTerminal, AListingRunInTmux) {
  folder.file("PROG.BAS", "10 PRINT \"HELLO\"\r\n20 END\r\n");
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
    if (pane == last_logged_screen(test::read_file(log))) break;
    usleep(50000);
  }
  EXPECT_EQ(pane, last_logged_screen(test::read_file(log)));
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
  std::string listing = test::read_file(dir + "/OUT.PRN");
  EXPECT_NE(listing.find("10 PRINT \"HELLO\"\r\n20 END\r\n"), std::string::npos);
  EXPECT_NE(listing.find("END LISTING [ c:\\prog.bas ]"), std::string::npos);
}

TEST_F(RealTerminal, ATerminalThatCannotPlaceTheCursorGetsOneLine) {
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

// A printer behind a FIFO that the test reads only when it wants to: the FIFO is filled
// up, so that the program's writes wait until the test drains it.
class FifoPrinter {
 public:
  explicit FifoPrinter(const std::string& path) {
    if (::mkfifo(path.c_str(), 0600) != 0) return;
    read_fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    // A small buffer: little of the listing fits before the printer holds the program.
    if (read_fd_ >= 0) ::fcntl(read_fd_, F_SETPIPE_SZ, 4096);
    fill_fd_ = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  }
  ~FifoPrinter() {
    stop_filling();
    if (read_fd_ >= 0) ::close(read_fd_);
  }
  bool ready() const { return read_fd_ >= 0 && fill_fd_ >= 0; }
  // Fills the FIFO with zero bytes (which no listing holds) until it takes no more.
  void fill() {
    const char zeros[512] = {};
    for (size_t chunk : {sizeof zeros, size_t{1}})
      while (::write(fill_fd_, zeros, chunk) > 0) {
      }
  }
  // Takes what the FIFO holds; false once every writer has closed it and it is empty.
  bool drain() {
    char buf[4096];
    for (;;) {
      ssize_t n = ::read(read_fd_, buf, sizeof buf);
      if (n > 0) {
        for (ssize_t i = 0; i < n; ++i)
          if (buf[i] != 0) printed_ += buf[i];
        continue;
      }
      return n < 0;
    }
  }
  // Takes at most `most` bytes of what the FIFO holds, as a slow printer does.
  void take_some(size_t most) {
    char buf[4096];
    ssize_t n = ::read(read_fd_, buf, std::min(most, sizeof buf));
    for (ssize_t i = 0; i < n; ++i)
      if (buf[i] != 0) printed_ += buf[i];
  }
  void stop_filling() {
    if (fill_fd_ >= 0) ::close(fill_fd_);
    fill_fd_ = -1;
  }
  const std::string& printed() const { return printed_; }

 private:
  int read_fd_ = -1;
  int fill_fd_ = -1;
  std::string printed_;
};

// The printer holds the program (for up to its 10-second time-out) at the printer test and
// at the title page; meanwhile the terminal shows the screen of that step, and after Enter
// on the time-out's report the report is gone while the retry waits.
TEST_F(RealTerminal, APrinterThatHoldsTheProgramLeavesTheRightScreenUp) {
  folder.file("PROG.BAS", "10 PRINT \"HELLO\"\r\n20 END\r\n");
  FifoPrinter printer(dir + "/PRINTER");
  ASSERT_TRUE(printer.ready());
  printer.fill();
  test::TmuxSession tmux({"env", "TERM=xterm-256color", STELVAN_BINARY,
                          "--fixed-clock=1992-09-23T10:15:00", "--drive=C:" + dir,
                          "--lpt1=" + dir + "/PRINTER", "/n=c:\\prog.bas"});
  ASSERT_TRUE(tmux.started());
  ASSERT_TRUE(tmux.wait_for("do You Want To List All Programs found IN $include Statements ?"));
  tmux.send_keys({"n", "Enter"});
  ASSERT_TRUE(tmux.wait_for("Program Setup Screen"));
  tmux.send_keys({"Enter"});

  // The printer test waits for the full FIFO: its screen is up well before the time-out.
  std::string pane;
  EXPECT_TRUE(tmux.wait_until([](const std::string& p) { return has(p, "TURN THE PRINTER ON"); },
                              pane, 15000))
      << pane;
  EXPECT_FALSE(has(pane, "Enter Number to change")) << pane;
  printer.drain();
  ASSERT_TRUE(tmux.wait_for("SET PAPER TO TOP OF FORM"));

  // The title page waits too, long enough to time out.
  printer.fill();
  tmux.send_keys({"Enter"});
  EXPECT_TRUE(tmux.wait_until([](const std::string& p) { return has(p, "Printing Title Pages"); },
                              pane, 15000))
      << pane;
  ASSERT_TRUE(tmux.wait_for("DEVICE TIME OUT", 15000));
  tmux.send_keys({"Enter"});
  // The retry waits for the FIFO again, with the screen from before the report.
  EXPECT_TRUE(tmux.wait_until(
      [](const std::string& p) {
        return has(p, "Printing Title Pages") && !has(p, "DEVICE TIME OUT");
      },
      pane, 15000))
      << pane;

  printer.stop_filling();
  for (int i = 0; i < 400 && printer.drain(); ++i) {
    if (has(tmux.capture(), "D O N E") && tmux.ended()) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  // The printer closed at the end of the listing; the last screen follows.
  EXPECT_TRUE(tmux.wait_for("D O N E", 15000));
  printer.drain();
  // Nothing was lost or sent twice: the test bytes, the title page once, the listing.
  const std::string& out = printer.printed();
  EXPECT_EQ(out.rfind("\x11\r", 0), 0u);
  size_t first = out.find("LISTING [ c:\\prog.bas ]");
  ASSERT_NE(first, std::string::npos);
  EXPECT_NE(out.find("Volume in drive C"), std::string::npos);
  EXPECT_EQ(out.find("Volume in drive C", out.find("Volume in drive C") + 1), std::string::npos);
  EXPECT_NE(out.find("10 PRINT \"HELLO\"\r\n20 END\r\n"), std::string::npos);
  EXPECT_NE(out.find("END LISTING [ c:\\prog.bas ]"), std::string::npos);
}

TEST_F(RealTerminal, TheWindowTitleShowsTheListingsProgressAndIsGivenBack) {
  // A pipe as the source holds the listing until the test writes it.
  const std::string fifo = dir + "/PIPE.BAS";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  test::TmuxSession tmux(
      {"sh", "-c", "printf '\\033]2;before\\007'; \"$@\"; echo \"exit status $?\"; sleep 30", "sh",
       "env", "TERM=xterm-256color", STELVAN_BINARY, "--fixed-clock=1992-09-23T10:15:00",
       "--drive=C:" + dir, "--lpt1=" + dir + "/OUT.PRN", "--no-includes", "/n=c:\\pipe.bas"});
  ASSERT_TRUE(tmux.started());
  ASSERT_TRUE(tmux.wait_for("Program Setup Screen"));
  tmux.send_keys({"Enter"});
  ASSERT_TRUE(tmux.wait_for("SET PAPER TO TOP OF FORM"));
  tmux.send_keys({"Enter"});
  std::string title;
  for (int i = 0; i < 200 && title != "stelvan: c:\\pipe.bas 0%"; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    title = tmux.format("#{pane_title}");
  }
  EXPECT_EQ(title, "stelvan: c:\\pipe.bas 0%");
  int writer = ::open(fifo.c_str(), O_WRONLY);
  ASSERT_GE(writer, 0);
  const std::string line = "10 PRINT \"P\"\r\n";
  ASSERT_EQ(::write(writer, line.data(), line.size()), static_cast<ssize_t>(line.size()));
  ::close(writer);
  ASSERT_TRUE(tmux.wait_for("exit status 0")) << tmux.capture();
  EXPECT_EQ(tmux.format("#{pane_title}"), "before");
}

TEST_F(RealTerminal, BatchModesProgressLineIsShownAndClearedAtTheEnd) {
  folder.file("A.BAS", "10 END\r\n");
  // A pipe as the source holds the listing until the test writes it.
  const std::string fifo = dir + "/PIPE.BAS";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  test::TmuxSession tmux({"sh", "-c", "\"$@\"; echo \"exit status $?\"; sleep 30", "sh",
                          STELVAN_BINARY, "--fixed-clock=1992-09-23T10:15:00", "--page-format=on",
                          "-o", dir + "/OUT.PRN", "--drive=D:" + dir, "/n=d:PIPE.BAS"});
  ASSERT_TRUE(tmux.started());
  std::string pane;
  ASSERT_TRUE(tmux.wait_until(
      [](const std::string& p) {
        return p.find("stelvan: d:PIPE.BAS  0%  2 pages") != std::string::npos;
      },
      pane))
      << pane;
  int writer = ::open(fifo.c_str(), O_WRONLY);
  ASSERT_GE(writer, 0);
  const std::string line = "10 PRINT \"P\"\r\n";
  ASSERT_EQ(::write(writer, line.data(), line.size()), static_cast<ssize_t>(line.size()));
  ::close(writer);
  ASSERT_TRUE(tmux.wait_for("exit status 0")) << tmux.capture();
  pane = tmux.capture();
  EXPECT_EQ(pane.find("0%"), std::string::npos) << pane;
  EXPECT_NE(pane.find("stelvan: the listing went to"), std::string::npos) << pane;
  // Without a terminal, no progress line.
  auto run = test::run_process({STELVAN_BINARY, "--fixed-clock=1992-09-23T10:15:00", "-o",
                                dir + "/OUT2.PRN", dir + "/A.BAS"});
  EXPECT_EQ(run.err.find('\r'), std::string::npos);
}

TEST_F(RealTerminal, TheProgressLineCountsWhatEachFormHas) {
  struct Case {
    const char* name;
    std::vector<std::string> options;
    std::string after;  // the shell's words after the command
    const char* shown;  // after two lines; "" for no progress line at all
  } cases[] = {
      {"raw, no page ejected", {"--page-format=off", "-o", dir + "/OUT.PRN"}, "", "2 lines"},
      {"raw, pages ejected", {"--page-format=on", "-o", dir + "/OUT.PRN"}, "", "2 pages"},
      {"rendered", {"--page-format=off", "-o", "text:" + dir + "/OUT.TXT"}, "", "0 pages"},
      {"standard output a pipe", {"-o", "-"}, " | cat >/dev/null", ""},
      {"standard output a file",
       {"--page-format=on", "-o", "-"},
       " >" + dir + "/OUT.PRN",
       "2 pages"},
  };
  const std::string fifo = dir + "/PIPE.BAS";
  for (const Case& t : cases) {
    SCOPED_TRACE(t.name);
    ::unlink(fifo.c_str());
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::vector<std::string> command = {
        "sh",         "-c",           "\"$@\"" + t.after + "; echo \"exit status $?\"; sleep 30",
        "sh",         STELVAN_BINARY, "--fixed-clock=1992-09-23T10:15:00",
        "--width=80", "--length=66",  "--drive=D:" + dir};
    command.insert(command.end(), t.options.begin(), t.options.end());
    command.push_back("/n=d:PIPE.BAS");
    test::TmuxSession tmux(command);
    ASSERT_TRUE(tmux.started());
    // The source's writer is there once the program has opened it.
    int writer = ::open(fifo.c_str(), O_WRONLY);
    ASSERT_GE(writer, 0);
    const std::string lines = "10 PRINT \"P\"\r\n20 PRINT \"Q\"\r\n";
    ASSERT_EQ(::write(writer, lines.data(), lines.size()), static_cast<ssize_t>(lines.size()));
    std::string pane;
    const std::string progress = std::string("stelvan: d:PIPE.BAS  0%  ") + t.shown;
    if (*t.shown != '\0') {
      EXPECT_TRUE(tmux.wait_until(
          [&](const std::string& p) { return p.find(progress) != std::string::npos; }, pane))
          << pane;
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
      pane = tmux.capture();
      EXPECT_EQ(pane.find("stelvan: d:PIPE.BAS"), std::string::npos) << pane;
    }
    ::close(writer);
    ASSERT_TRUE(tmux.wait_for("exit status 0")) << tmux.capture();
  }
}

TEST_F(RealTerminal, AnErrorStopSaysItsCauseOnceTheTerminalIsGivenBack) {
  folder.file("E.BAS", "10 REM\r\n$INCLUDE NOPE.INC\r\n");
  test::TmuxSession tmux({"sh", "-c", "\"$@\"; echo \"exit status $?\"; sleep 30", "sh", "env",
                          "TERM=xterm-256color", STELVAN_BINARY,
                          "--fixed-clock=1992-09-23T10:15:00", "--drive=C:" + dir,
                          "--lpt1=" + dir + "/OUT.PRN", "--includes", "/n=c:\\e.bas"});
  ASSERT_TRUE(tmux.started());
  ASSERT_TRUE(tmux.wait_for("Program Setup Screen"));
  tmux.send_keys({"Enter"});
  ASSERT_TRUE(tmux.wait_for("SET PAPER TO TOP OF FORM"));
  tmux.send_keys({"Enter"});
  ASSERT_TRUE(tmux.wait_for("FILE NOT FOUND"));
  tmux.send_keys({"Enter"});
  ASSERT_TRUE(tmux.wait_for("exit status 1")) << tmux.capture();
  // The lines wrap at the pane's 80 columns: compared without line ends.
  auto joined = [](std::string text) {
    std::erase(text, '\n');
    return text;
  };
  std::string pane = tmux.capture();
  const std::string cause =
      "stelvan: stopped at line 2 of c:\\e.bas: include file 'NOPE.INC': 53 FILE NOT FOUND\n"
      "stelvan: the listing went to " +
      dir + "/OUT.PRN (LPT1), stopped before its end\nexit status 1";
  EXPECT_NE(joined(pane).find(joined(cause)), std::string::npos) << pane;
}

}  // namespace
}  // namespace stelvan

namespace stelvan {
namespace {

// A run in tmux on a printer that takes 50 KB a second, answered up to its listing.
class SlowPrinterRun : public ::testing::Test {
 protected:
  static constexpr int kLines = 12000;
  void SetUp() override {
    if (test::run_process({"tmux", "-V"}).status != 0) GTEST_SKIP() << "no tmux";
    ASSERT_FALSE(dir.empty());
    folder.file("PROG.BAS", test::numbered_program(kLines));
    ASSERT_TRUE(printer.ready());
    printer.stop_filling();
    slow = std::thread([this] {
      while (reading) {
        printer.take_some(1000);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
    });
    // The shell writes the exit status: tmux does not always have it at once.
    tmux = std::make_unique<test::TmuxSession>(std::vector<std::string>{
        "env", "TERM=xterm-256color", "sh", "-c", "\"$0\" \"$@\"; echo \"exit status $?\"",
        STELVAN_BINARY, "--fixed-clock=1992-09-23T10:15:00", "--drive=C:" + dir,
        "--lpt1=" + dir + "/PRINTER", "/n=c:\\prog.bas"});
    ASSERT_TRUE(tmux->started());
    ASSERT_TRUE(tmux->wait_for("do You Want To List All Programs found IN $include Statements ?"));
    tmux->send_keys({"n", "Enter"});
    ASSERT_TRUE(tmux->wait_for("Program Setup Screen"));
    tmux->send_keys({"Enter"});
    ASSERT_TRUE(tmux->wait_for("SET PAPER TO TOP OF FORM", 15000));
    tmux->send_keys({"Enter"});
    ASSERT_TRUE(tmux->wait_for("listing  c:\\prog.bas", 15000));
    // The first send of the listing is a quarter MiB: five seconds for this printer.
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
  }
  void TearDown() override {
    reading = false;
    if (slow.joinable()) slow.join();
  }

  test::TempFolder folder;
  const std::string& dir = folder.path();
  FifoPrinter printer{dir + "/PRINTER"};
  std::atomic<bool> reading{true};
  std::thread slow;
  std::unique_ptr<test::TmuxSession> tmux;
};

// Escape pauses the program at once, in the middle of a send, and after "c" the listing
// goes on where it stopped.
TEST_F(SlowPrinterRun, ThePauseKeyIsServedWhileThePrinterTakesASend) {
  tmux->send_keys({"Escape"});
  EXPECT_TRUE(tmux->wait_for("Program Is Paused", 1500)) << "while the printer takes its send";
  // A resize redraws at once, on the pause screen and while the printer makes the program
  // wait.
  const std::string notice = "Please make the window at least 80 columns by 25 rows";
  ASSERT_EQ(tmux->tmux({"resize-window", "-x", "60", "-y", "20"}).status, 0);
  EXPECT_TRUE(tmux->wait_for(notice, 1000));
  ASSERT_EQ(tmux->tmux({"resize-window", "-x", "80", "-y", "25"}).status, 0);
  EXPECT_TRUE(tmux->wait_for("Program Is Paused", 1000));
  tmux->send_keys({"c"});
  ASSERT_TRUE(tmux->wait_for("listing  c:\\prog.bas", 1000));
  ASSERT_EQ(tmux->tmux({"resize-window", "-x", "60", "-y", "20"}).status, 0);
  EXPECT_TRUE(tmux->wait_for(notice, 1000));
  ASSERT_EQ(tmux->tmux({"resize-window", "-x", "80", "-y", "25"}).status, 0);
  EXPECT_TRUE(tmux->wait_for("listing  c:\\prog.bas", 1000));
  ASSERT_TRUE(tmux->wait_for("D O N E", 60000));
  EXPECT_TRUE(tmux->wait_for("exit status 0"));
  reading = false;
  slow.join();
  printer.drain();
  // Every line once, in order.
  const std::string& out = printer.printed();
  size_t at = 0;
  for (int i = 1; i <= kLines; ++i) {
    std::string line = test::numbered_line(i);
    size_t next = out.find(line, at);
    ASSERT_NE(next, std::string::npos) << line;
    at = next + line.size();
  }
  const std::string first = "\n10 PRINT \"LINE1\"\r\n";
  EXPECT_EQ(out.find(first, out.find(first) + 1), std::string::npos) << "nothing twice";
}

// Ctrl+C in the middle of a send ends the run at once, the terminal given back.
TEST_F(SlowPrinterRun, CtrlCEndsTheRunWhileThePrinterTakesASend) {
  tmux->send_keys({"C-c"});
  EXPECT_TRUE(tmux->wait_for("exit status 130", 1500));
  EXPECT_EQ(tmux->format("#{alternate_on}"), "0");
  EXPECT_FALSE(has(tmux->capture(), "D O N E"));
}

}  // namespace
}  // namespace stelvan
