// Whole runs paused: in the include question, and mid-listing continued, restarted and
// broken off.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "support/machine.h"
#include "support/screen_rows.h"
#include "support/source_text.h"

namespace stelvan {
namespace {

using test::ctrl_break_key;
using test::escape_key;
using test::page_blank;
using test::pause_screen_shown;
using test::row_of;
using test::ScriptedKeys;
using test::scroll_lock_key;

// A scripted run paused by Escape typed into the include question: the line keeps the
// keys up to its Enter, the pause screen takes the "c" after it, and the setup screen and
// the pre-print notice take the two Enters that follow.
TEST(PauseKeys, AScriptPausedInTheIncludeQuestionGoesOnAfterTheAnswer) {
  for (const char* answer : {"n", "y"}) {
    test::TestMachine m;
    m.write_file("MAIN.BAS", "$INCLUDE \"INC.BAS\"\r\nEND\r\n");
    m.write_file("INC.BAS", "INCLUDED\r\n");
    std::vector<std::string> question_at_pause;
    const Screen& s = m.io.screen;
    m.set_keys(std::deque<KeyPress>{escape_key()} + test::keys_of(std::string(answer) + "\rc\r\r"))
        .before_read = [&](bool) {
      if (pause_screen_shown(s, 1)) question_at_pause.push_back(row_of(s, 0, 14));
    };
    EXPECT_EQ(m.run("/n=c:\\MAIN.BAS"), 0) << answer;
    EXPECT_EQ(question_at_pause,
              std::vector<std::string>{"   Y/N   'cr' = N ? " + std::string(answer)})
        << answer;
    EXPECT_EQ(m.printer->find("INCLUDED\r\n") != std::string::npos, answer[0] == 'y') << answer;
    EXPECT_EQ(m.row(10), std::string(35, ' ') + "D O N E") << answer;
  }
}

// Whole runs: a long listing interrupted once the printer has received its first bytes.
// Keys: "n" Enter for the include question, Enter on the setup screen, Enter at the
// pre-print notice; then the pause screen's answer (Enter redraws it, so a flow that
// asks for fewer Enters leaves them to the pause screen harmlessly).
class PauseRuns : public testing::Test {
 protected:
  static constexpr const char* kTail = "/n=c:\\PROG.BAS";
  const std::deque<KeyPress> accept_all = test::keys_of("n\r\r\r");

  void SetUp() override {
    // Long enough that the listing channel sends it in several parts.
    m.write_file("PROG.BAS", test::numbered_program(24000));
    m.set_keys(accept_all);
    ASSERT_EQ(m.run(kTail), 0);
    reference = normalized(*m.printer);
    ASSERT_GT(reference.size(), 600000u);
    m.printer->clear();
    m.io.clock = std::make_unique<FixedClock>(ClockReading{1992, 9, 23, 10, 15, 30, 0});
  }

  ScriptedKeys& stage(std::deque<KeyPress> answers) {
    return m.set_keys(std::move(answers), /*interactive=*/true);
  }
  bool listing_under_way() const { return m.printer->size() > 1000; }

  // The listing with its time stamps and the free space of the drive blanked out.
  static std::string normalized(std::string s) {
    for (size_t p = 0; (p = s.find("09-23-1992 ", p)) != std::string::npos; p += 19)
      s.replace(p + 11, 8, "HH:MM:SS");
    for (size_t p = 0; (p = s.find(" bytes free", p)) != std::string::npos; p += 11) {
      size_t b = p;
      while (b > 0 && s[b - 1] >= '0' && s[b - 1] <= '9') s[--b] = 'N';
    }
    return s;
  }

  test::TestMachine m;
  std::string reference;
};

TEST_F(PauseRuns, ContinuedListingIsTheSameByteForByte) {
  ScriptedKeys& keys = stage(accept_all + test::keys_of("c"));
  keys.interrupt([&] { return listing_under_way(); }, escape_key());
  int screens = 0;
  keys.before_read = [&](bool waiting) {
    screens += waiting && pause_screen_shown(m.io.screen, 1);
  };
  EXPECT_EQ(m.run(kTail), 0);
  EXPECT_EQ(screens, 1);
  EXPECT_EQ(keys.keys_left(), 0u);
  EXPECT_EQ(normalized(*m.printer), reference);
  EXPECT_EQ(m.row(10), std::string(35, ' ') + "D O N E");
}

TEST_F(PauseRuns, RestartClosesTheOutputAndListsAgainFromTheStart) {
  ScriptedKeys& keys = stage(accept_all + test::keys_of("r") + accept_all);
  keys.interrupt([&] { return listing_under_way(); }, scroll_lock_key());
  int title_screens = 0;
  bool title_shown = false;
  keys.before_read = [&](bool) {
    bool now =
        m.io.screen.visible_page() == 2 && m.row(4, 2).find("Version 0.67") != std::string::npos;
    title_screens += now && !title_shown;
    title_shown = now;
  };
  EXPECT_EQ(m.run(kTail), 0);
  EXPECT_EQ(title_screens, 2);
  // The first listing broke off where it stood (its buffered bytes sent at the close);
  // the second one is complete.
  std::string out = normalized(*m.printer);
  ASSERT_GT(out.size(), reference.size());
  std::string first = out.substr(0, out.size() - reference.size());
  EXPECT_EQ(out.substr(first.size()), reference);
  EXPECT_GT(first.size(), 1000u);
  EXPECT_LT(first.size(), reference.size());
  EXPECT_EQ(reference.compare(0, first.size(), first), 0);
  EXPECT_EQ(m.row(10), std::string(35, ' ') + "D O N E");
}

TEST_F(PauseRuns, CtrlBreakEndsTheListingAndDiscardsTheKeysTypedAhead) {
  ScriptedKeys& keys = stage(accept_all);
  for (const KeyPress& k : {ctrl_break_key(), test::keys_of("x")[0], escape_key()})
    keys.interrupt([&] { return listing_under_way(); }, k);
  EXPECT_EQ(m.run(kTail), 130);
  EXPECT_EQ(keys.interrupts_left(), 0u);
  std::string out = normalized(*m.printer);
  EXPECT_LT(out.size(), reference.size());
  EXPECT_EQ(reference.compare(0, out.size(), out), 0);
  EXPECT_TRUE(page_blank(m.io.screen, 1));
  EXPECT_EQ(m.row(4), "listing  c:\\PROG.BAS");
}

}  // namespace
}  // namespace stelvan
