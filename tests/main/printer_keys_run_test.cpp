// The keys while a printer holds the program: a printer that takes its bytes a few at a
// time, as a slow one does, breaks each send off; the run serves the keys meanwhile (the
// pause screen, Ctrl+Break, a stop signal) and the send goes on where it stopped.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "platform/error_numbers.h"
#include "platform/run_signals.h"
#include "platform/terminal.h"
#include "printers/printer_ports.h"
#include "support/machine.h"
#include "support/screen_rows.h"
#include "support/source_text.h"

namespace stelvan {
namespace {

using test::row_of;

// What the slow printer has taken, and whether it holds part of a send.
struct SlowPaper {
  std::string bytes;
  bool holding = false;  // the last send was broken off with bytes still to come
  size_t sends = 0;
};

// Takes at most 4 KiB a write, then would wait; once the run stops waiting it takes
// nothing more, as a printer that is not ready.
class SlowPrinter : public Sink {
 public:
  explicit SlowPrinter(std::shared_ptr<SlowPaper> paper) : paper_(std::move(paper)) {}
  size_t write(const char* data, size_t n, int& error) override {
    ++paper_->sends;
    if (stopped_) {
      error = kDeviceTimeout;
      return 0;
    }
    size_t take = std::min<size_t>(n, 4096);
    paper_->bytes.append(data, take);
    paper_->holding = take < n;
    error = take < n ? kSinkWaits : 0;
    return take;
  }
  void stop_waiting() override { stopped_ = true; }

 private:
  std::shared_ptr<SlowPaper> paper_;
  bool stopped_ = false;
};

bool pause_screen_shown(const Screen& s) {
  return s.visible_page() == 1 && row_of(s, 1, 9).find("Program Is Paused") != std::string::npos;
}

class PrinterKeys : public testing::Test {
 protected:
  static constexpr const char* kTail = "/n=c:\\PROG.BAS";
  const std::string accept_all = "n\r\r\r";

  void SetUp() override {
    // Some sends of 256 KiB, each taken in many parts.
    m.write_file("PROG.BAS", test::numbered_program(24000));
    m.set_keys(accept_all);
    ASSERT_EQ(m.run(kTail), 0);
    reference = test::without_free_space(*m.printer);
    ASSERT_GT(reference.size(), 600000u);
    m.io.clock = std::make_unique<FixedClock>(ClockReading{1992, 9, 23, 10, 15, 30, 0});
    m.io.printer_ports.map_sink("lpt1", [this] { return std::make_unique<SlowPrinter>(paper); });
  }
  static std::string without_times(std::string s) {
    for (size_t p = 0; (p = s.find("09-23-1992 ", p)) != std::string::npos; p += 19)
      s.replace(p + 11, 8, "HH:MM:SS");
    return s;
  }
  // Well into the listing, in the middle of a send.
  bool mid_send() const { return paper->holding && paper->bytes.size() > 300000; }

  test::TestMachine m;
  std::string reference;
  std::shared_ptr<SlowPaper> paper = std::make_shared<SlowPaper>();
};

TEST_F(PrinterKeys, APauseDuringASendGoesOnWhereItStopped) {
  test::ScriptedKeys& keys = m.set_keys(accept_all + "c", true);
  keys.interrupt([&] { return mid_send(); }, test::escape_key());
  int screens = 0;
  size_t taken_at_pause = 0;
  keys.before_read = [&](bool waiting) {
    if (waiting && pause_screen_shown(m.io.screen)) {
      ++screens;
      EXPECT_TRUE(paper->holding) << "the printer still holds part of its send";
      taken_at_pause = paper->bytes.size();
    }
  };
  EXPECT_EQ(m.run(kTail), 0);
  EXPECT_EQ(screens, 1);
  EXPECT_GT(taken_at_pause, 300000u);
  EXPECT_LT(taken_at_pause, reference.size());
  // Nothing lost, nothing twice.
  EXPECT_TRUE(test::without_free_space(paper->bytes) == reference);
  EXPECT_EQ(m.row(10), std::string(35, ' ') + "D O N E");
}

TEST_F(PrinterKeys, StopAndCtrlBreakDuringASendEndTheRunAtOnce) {
  struct Case {
    const char* name;
    std::string keys;
    KeyPress interrupt;
  } cases[] = {
      {"pause screen, s", accept_all + "s", test::escape_key()},
      {"Ctrl+Break", accept_all, test::ctrl_break_key()},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    *paper = SlowPaper{};
    m.io.clock = std::make_unique<FixedClock>(ClockReading{1992, 9, 23, 10, 15, 30, 0});
    test::ScriptedKeys& keys = m.set_keys(k.keys, true);
    keys.interrupt([&] { return mid_send(); }, k.interrupt);
    size_t sends_at_key = 0;
    keys.before_read = [&](bool) {
      if (sends_at_key == 0 && keys.interrupts_left() == 0) sends_at_key = paper->sends;
    };
    EXPECT_EQ(m.run(kTail), kStatusEndedByUser);
    // The send that was broken off is not waited for again: one look whether the printer
    // takes the rest at once, at the close.
    EXPECT_LE(paper->sends, sends_at_key + 1);
    std::string out = test::without_free_space(paper->bytes);
    EXPECT_LT(out.size(), reference.size());
    EXPECT_EQ(reference.compare(0, out.size(), out), 0);
  }
}

TEST_F(PrinterKeys, ARestartDuringASendListsAgainFromTheStart) {
  test::ScriptedKeys& keys = m.set_keys(accept_all + "r" + accept_all, true);
  keys.interrupt([&] { return mid_send(); }, test::scroll_lock_key());
  EXPECT_EQ(m.run(kTail), 0);
  // The first listing as far as the printer took it, then the whole second one (their
  // time stamps aside: the clock moves on meanwhile).
  std::string out = without_times(test::without_free_space(paper->bytes));
  std::string whole = without_times(reference);
  ASSERT_GT(out.size(), whole.size());
  size_t first = out.size() - whole.size();
  EXPECT_TRUE(out.substr(first) == whole);
  EXPECT_TRUE(whole.compare(0, first, out, 0, first) == 0);
}

TEST_F(PrinterKeys, AStopSignalDuringASendEndsTheRunAsCtrlBreakDoes) {
  install_run_signals();
  test::ScriptedKeys& keys = m.set_keys(accept_all, true);
  bool raised = false;
  keys.before_read = [&](bool) {
    if (!raised && mid_send()) {
      raised = true;
      ::raise(SIGTERM);
    }
  };
  EXPECT_EQ(m.run(kTail), kStatusEndedByUser);
  EXPECT_TRUE(raised);
  EXPECT_LT(paper->bytes.size(), reference.size());
  EXPECT_FALSE(take_stop_signal()) << "the signal was served";
}

// A pause requested just as a send fails: the pause screen comes first, then the report,
// whose question is answered.
TEST(PrinterReportKeys, APausePendingAtAReportLeavesTheReportToBeSeen) {
  test::TestMachine m;
  m.write_file("PROG.BAS", "10 PRINT \"HELLO\"\r\n20 END\r\n");
  auto bytes = m.printer;
  // The first send of the listing (after the printer test) times out, and Escape has
  // just been taken by the pause keys.
  struct PausedFailure : Sink {
    Platform& io;
    std::shared_ptr<std::string> bytes;
    int writes = 0;
    PausedFailure(Platform& p, std::shared_ptr<std::string> b) : io(p), bytes(std::move(b)) {}
    size_t write(const char* data, size_t n, int& error) override {
      error = 0;
      if (++writes == 2) {
        io.keyboard.type_ahead(test::escape_key());
        error = kDeviceTimeout;
        return 0;
      }
      bytes->append(data, n);
      return n;
    }
  };
  m.io.printer_ports.map_sink("lpt1",
                              [&m, bytes] { return std::make_unique<PausedFailure>(m.io, bytes); });
  test::ScriptedKeys& keys = m.set_keys("n\r\r\rc\r");
  std::vector<std::string> seen;  // what each key read found on the screen
  keys.before_read = [&](bool waiting) {
    if (!waiting) return;
    const Screen& s = m.io.screen;
    if (pause_screen_shown(s))
      seen.push_back("pause");
    else if (row_of(s, s.visible_page(), 11).find("DEVICE TIME OUT") != std::string::npos &&
             row_of(s, s.visible_page(), 23).find("<CR> OR <Q>") != std::string::npos)
      seen.push_back("report");
  };
  EXPECT_EQ(m.run("/n=c:\\PROG.BAS"), 0);
  EXPECT_EQ(seen, (std::vector<std::string>{"pause", "report"}));
  EXPECT_NE(bytes->find("20 END\r\n"), std::string::npos);
}

// Scripted keys that end while an endless source is listed leave the listing going, as
// any endless copy, until the printer stops it; its report is the wait that ends the run.
TEST(ScriptedKeysEnd, AnEndlessSourceIsListedOnUntilTheFirstWaitForAKey) {
  test::TestMachine m;
  m.io.drives.map('D', "/dev");
  m.write_settings("lpt1:", 66, 96, true);
  m.printer_failures = {{4u << 20, 27}};
  int keys[2];
  ASSERT_EQ(::pipe2(keys, O_CLOEXEC), 0);
  const std::string script = "n\r\r\r";
  ASSERT_EQ(::write(keys[1], script.data(), script.size()), static_cast<ssize_t>(script.size()));
  ::close(keys[1]);
  m.io.keyboard.set_source(script_key_source(keys[0]));
  EXPECT_EQ(m.run("/n=d:\\zero"), kStatusEndedByUser);
  ::close(keys[0]);
  EXPECT_GE(m.printer->size(), 4u << 20);
  EXPECT_EQ(m.io.status.lines(),
            "stelvan: the keys on standard input ran out at the error report\n");
}

}  // namespace
}  // namespace stelvan
