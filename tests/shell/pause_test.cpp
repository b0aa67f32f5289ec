// The pause keys: the decision table, the key matching rule, the pause screen and its
// answers, and Ctrl+Break.
#include "shell/pause.h"

#include <gtest/gtest.h>

#include "platform/clock.h"
#include "runtime/console.h"
#include "runtime/events.h"
#include "runtime/line_input.h"
#include "runtime/traps.h"
#include "support/machine.h"
#include "support/screen_rows.h"
#include "text/text_ops.h"

namespace stelvan {
namespace {

using test::ctrl_break_key;
using test::escape_key;
using test::page_blank;
using test::pause_screen_shown;
using test::row_of;
using test::ScriptedKeys;
using test::scroll_lock_key;
using enum PauseEvent;
using enum PauseAction;
// Short names keep each row of the decision table on one line. A trap is in the handling state
// while the pause screen runs for it.
constexpr TrapState kOff = TrapState::off;
constexpr TrapState kOn = TrapState::on;
constexpr TrapState kHandling = TrapState::handling;

// The prompt row up to and including its last blank: 29 blanks and 16 characters, so an echoed
// answer lands in column 46.
const std::string kPrompt = std::string(29, ' ') + " Enter  s /c/ r ";

// A context with a fixed clock, the keyboard hook and the pause keys, with a person's keys.
struct PauseBench {
  test::TestMachine m;
  // Built from m.io, so it has to stay declared after m.
  Ctx c{m.io, RunState{}};
  ScriptedKeys* keys = nullptr;

  // Leaves both traps on with no request pending. The keys count as typed by a person, and the
  // returned script stays reachable through keys, so a test can add hooks and timed presses
  // afterwards.
  explicit PauseBench(std::deque<KeyPress> answers = {}) {
    keys = &m.set_keys(std::move(answers), /*interactive=*/true);
    attach_keyboard_hook(c);
    install_pause_keys(c);
  }
  // Simulated time: waits move this clock by exact amounts, so the tests compare milliseconds for
  // equality.
  int64_t now_ms() { return m.io.clock->monotonic_ms(); }
};

// A PauseKeys value reads as Scroll Lock trap, Escape trap, pending request. Each row gives
// pause_step one state and one event and checks the state and action it returns; no screen or
// keyboard takes part.
TEST(PauseStep, DecisionTable) {
  struct Case {
    PauseKeys state;
    PauseEvent event;
    PauseKeys next;
    PauseAction action;
  } cases[] = {
      // Before installation (and after a restart) the keys go on to the program.
      {{kOff, kOff, false}, scroll_lock_press, {kOff, kOff, false}, pass_key},
      {{kOff, kOff, false}, escape_press, {kOff, kOff, false}, pass_key},
      {{kOff, kOff, false}, check_point, {kOff, kOff, false}, none},
      // Traps on: a press is taken away and only marks a request.
      {{kOn, kOn, false}, scroll_lock_press, {kOn, kOn, true}, take_key},
      {{kOn, kOn, false}, escape_press, {kOn, kOn, true}, take_key},
      {{kOn, kOn, true}, escape_press, {kOn, kOn, true}, take_key},
      {{kOn, kOn, false}, check_point, {kOn, kOn, false}, none},
      {{kOn, kOn, true}, check_point, {kHandling, kHandling, false}, show_screen},
      {{kOn, kOff, true}, check_point, {kHandling, kOff, false}, show_screen},
      // While the screen runs, presses are taken and remembered, never served inside it.
      {{kHandling, kHandling, false}, escape_press, {kHandling, kHandling, true}, take_key},
      {{kHandling, kHandling, false}, scroll_lock_press, {kHandling, kHandling, true}, take_key},
      {{kHandling, kHandling, true}, check_point, {kHandling, kHandling, true}, none},
      // The answers.
      {{kHandling, kHandling, false}, answer_other, {kHandling, kHandling, false}, ask_again},
      {{kHandling, kHandling, false}, answer_continue, {kOn, kOn, false}, resume},
      {{kHandling, kHandling, true}, answer_continue, {kOn, kOn, true}, resume},
      {{kHandling, kHandling, true}, answer_stop, {kHandling, kHandling, true}, stop},
      {{kHandling, kHandling, true}, answer_restart, {kOff, kOff, false}, restart},
  };
  for (const auto& t : cases) {
    PauseStep step = pause_step(t.state, t.event);
    // All rows share the four checks below, so the trace is what tells which row failed.
    SCOPED_TRACE(testing::Message() << "event " << static_cast<int>(t.event) << " from "
                                    << static_cast<int>(t.state.scroll_lock) << "/"
                                    << static_cast<int>(t.state.escape) << "/" << t.state.pending);
    EXPECT_EQ(step.action, t.action);
    EXPECT_EQ(step.next.scroll_lock, t.next.scroll_lock);
    EXPECT_EQ(step.next.escape, t.next.escape);
    EXPECT_EQ(step.next.pending, t.next.pending);
  }
}

// Runs one state through a whole sequence. The second Escape comes while the screen is up, so it
// only sets pending; the check point inside the screen does nothing, and "continue" turns the
// traps on again but keeps the request. The next check point therefore shows the screen once more,
// and the second "continue" leaves nothing pending.
TEST(PauseStep, EscapeWhilePausedBringsTheScreenBackAfterContinue) {
  std::pair<PauseEvent, PauseAction> story[] = {
      {escape_press, take_key},   {check_point, show_screen}, {escape_press, take_key},
      {check_point, none},        {answer_other, ask_again},  {answer_continue, resume},
      {check_point, show_screen}, {answer_continue, resume},  {check_point, none},
  };
  PauseKeys s{kOn, kOn, false};
  for (const auto& [event, action] : story) {
    PauseStep step = pause_step(s, event);
    EXPECT_EQ(step.action, action) << static_cast<int>(event);
    // Carrying the state forward is the point here: each expected action depends on the steps
    // before it.
    s = step.next;
  }
  EXPECT_EQ(s.escape, kOn);
  EXPECT_FALSE(s.pending);
}

// Shift, Ctrl, Alt, Num Lock or Caps Lock makes a pause key an ordinary key. Other bits of the
// shift state, such as 0x60, must not prevent the match.
TEST(PauseKeys, MatchOnlyWithoutShiftCtrlAltNumLockOrCapsLock) {
  struct Case {
    const char* name;
    KeyPress key;
    std::optional<PauseEvent> event;
  } cases[] = {
      {"Escape", escape_key(), escape_press},
      {"Scroll Lock (or its stand-in F12)", scroll_lock_key(), scroll_lock_press},
      {"Escape, Num Lock on", escape_key(kNumLock), std::nullopt},
      {"Escape, Caps Lock on", escape_key(kCapsLock), std::nullopt},
      {"Shift+Escape", escape_key(kShift), std::nullopt},
      {"Ctrl+Escape", escape_key(kCtrl), std::nullopt},
      {"Alt+Escape", escape_key(kAlt), std::nullopt},
      {"Scroll Lock, Num Lock on", scroll_lock_key(kNumLock), std::nullopt},
      {"Scroll Lock, Caps Lock and Shift", scroll_lock_key(kCapsLock | kShift), std::nullopt},
      {"Escape, other indicators on", escape_key(0x60), escape_press},
      {"x", test::keys_of("x")[0], std::nullopt},
      {"Enter", test::keys_of("\r")[0], std::nullopt},
      {"Up", test::extended_key(kScanUp), std::nullopt},
  };
  for (const auto& t : cases) EXPECT_EQ(pause_press_event(t.key), t.event) << t.name;
}

// An Escape that matches no trap goes on to input_line as an editing key: "ab" is typed, Escape
// wipes it, and "c" Enter gives the answer "c".
TEST(PauseKeys, EscapeWithALockOrShiftReachesThePrompt) {
  for (uint8_t shift : {uint8_t{kNumLock}, uint8_t{kCapsLock}, uint8_t{kShift}, uint8_t{kAlt}}) {
    PauseBench b(test::keys_of("ab") + std::deque<KeyPress>{escape_key(shift)} +
                 test::keys_of("c\r"));
    // Escape erases the line typed so far.
    EXPECT_EQ(input_line(b.c, "name"), "c") << int{shift};
    EXPECT_FALSE(b.c.st.pause_pending);
    // A blank page 1 and no pending request together show that the key did not start a pause on
    // its way.
    EXPECT_TRUE(page_blank(b.m.io.screen, 1));
  }
}

// Num Lock keeps Scroll Lock from matching the trap, yet the press must not come out as a key of
// its own: the wait passes over it and returns the "x" behind it.
TEST(PauseKeys, ALockKeyThatNoTrapTakesNeverReachesTheProgram) {
  PauseBench b({scroll_lock_key(kNumLock), test::keys_of("x")[0]});
  EXPECT_EQ(wait_key(b.c).ch, 'x');
  EXPECT_FALSE(b.c.st.pause_pending);
}

TEST(PauseKeys, EscapeAtAPromptPausesWhenTheWaitEnds) {
  // The press is taken away. A typed line goes on to its Enter and is finished on its page
  // before the pause screen opens; a single-key wait serves the pause screen first and
  // then hands on the key that ended it.
  struct Case {
    const char* name;
    // Selects input_line when true and wait_key when false.
    bool typed_line;
    std::deque<KeyPress> keys;
    std::string answer;
    std::string page0_row1;  // page 0 row 1 while the pause screen waits
  } cases[] = {
      {"typed line", true,
       test::keys_of("ab") + std::deque<KeyPress>{escape_key()} + test::keys_of("x\rc"), "abx",
       "name? abx"},
      {"Escape as the line's first key", true,
       std::deque<KeyPress>{escape_key()} + test::keys_of("ab\rc"), "ab", "name? ab"},
      {"single key", false, std::deque<KeyPress>{escape_key()} + test::keys_of("xc"), "x", "key"},
  };
  for (const auto& t : cases) {
    PauseBench b(t.keys);
    Screen& s = b.m.io.screen;
    std::vector<std::string> at_pause;
    // Notes page 0 at the moment the pause screen waits for its answer, as row 1 and the cursor
    // row: "name? abx|2" for the first case. A finished line has moved the cursor to row 2, while
    // the single-key case is still on row 1.
    b.keys->before_read = [&](bool waiting) {
      if (waiting && pause_screen_shown(s, 1))
        at_pause.push_back(row_of(s, 0, 1) + "|" + std::to_string(s.cursor_row_of(0)));
    };
    std::string answer;
    if (t.typed_line) {
      answer = input_line(b.c, "name");
    } else {
      print(b.c, "key");
      answer = key_text(wait_key(b.c));
    }
    EXPECT_EQ(answer, t.answer) << t.name;
    // The line has ended (its cursor on the next row) before the pause screen asks.
    ASSERT_EQ(at_pause.size(), 1u) << t.name;
    EXPECT_EQ(at_pause[0], t.page0_row1 + (t.typed_line ? "|2" : "|1")) << t.name;
    // The final "c" must have gone to the pause screen and not into the answer, so no key may be
    // left over.
    EXPECT_EQ(b.keys->keys_left(), 0u) << t.name;
    EXPECT_EQ(b.c.st.escape_trap, kOn) << t.name;
    EXPECT_EQ(s.visible_page(), 0) << t.name;
  }
}

// The program's colours and cursor are set to values of their own first, so that the test can tell
// whether the pause screen uses its own attribute and whether "continue" puts the cursor back.
TEST(PauseScreen, ColourDisplayDrawsOnPage1AndContinueLeavesPage0AsItWas) {
  PauseBench b(test::keys_of("c"));
  Screen& s = b.m.io.screen;
  set_colors(b.c, 14, 1, 0);
  print_at(b.c, 5, 3, "WORKING");
  locate(b.c, 7, 10);
  // Hands the press straight to the trap, which marks the request that pause_handler then serves;
  // no key passes through the keyboard.
  ASSERT_TRUE(pause_key_taken(b.c, escape_key()));
  std::vector<std::string> rows;
  b.keys->before_read = [&](bool waiting) {
    // Copies the page at the first wait only, before the answer is echoed on it.
    if (!waiting || !rows.empty()) return;
    EXPECT_EQ(s.visible_page(), 1);
    EXPECT_EQ(s.active_page(), 1);
    for (int r = 1; r <= Screen::kRows; ++r) rows.push_back(row_of(s, 1, r));
    // Column 32 of row 9 holds the first letter of the heading, so this checks drawn text and not
    // a blank cell. The program's colours 14 on 1 must not show up here.
    EXPECT_EQ(s.attr_at(1, 9, 32), 0x07);
  };
  pause_handler(b.c);
  // Index 0 is row 1, so expected[8] is row 9 of the screen.
  std::vector<std::string> expected(25);
  expected[8] = "                               Program Is Paused";
  expected[10] = "              Enter 's' cr To stop this program and return to DOS";
  expected[12] = "                    Enter 'r' cr To restart at the beginning";
  expected[14] = "                            Enter 'c' cr To continue";
  expected[18] = test::kPausePromptRow;
  EXPECT_EQ(rows, expected);
  // Continue: the pause screen is gone, page 0 is shown as it was, with its cursor.
  EXPECT_TRUE(page_blank(s, 1));
  EXPECT_EQ(s.visible_page(), 0);
  EXPECT_EQ(s.active_page(), 0);
  EXPECT_EQ(row_of(s, 0, 5), "  WORKING");
  EXPECT_EQ(s.cursor_row(), 7);
  EXPECT_EQ(s.cursor_col(), 10);
  EXPECT_EQ(b.c.st.escape_trap, kOn);
  EXPECT_EQ(b.c.st.scroll_lock_trap, kOn);
  EXPECT_FALSE(b.c.st.pause_pending);
}

// With a single page in use, the pause screen overwrites the program's text and cannot bring it
// back: "WORKING" is gone after the answer. The capital "C" also shows that an answer counts in
// either case.
TEST(PauseScreen, MonochromeDisplayDrawsOnPage0AndContinueLeavesItBlank) {
  PauseBench b(test::keys_of("C"));
  // The value display_check returns for a monochrome display.
  b.c.st.monochrome_display = 10;
  Screen& s = b.m.io.screen;
  print_at(b.c, 5, 3, "WORKING");
  ASSERT_TRUE(pause_key_taken(b.c, scroll_lock_key()));
  int screens = 0;
  b.keys->before_read = [&](bool waiting) {
    // Counts a wait only if the pause screen is on page 0 and output goes there too.
    screens += waiting && pause_screen_shown(s, 0) && s.active_page() == 0;
  };
  pause_handler(b.c);
  EXPECT_EQ(screens, 1);
  EXPECT_TRUE(page_blank(s, 0));
  EXPECT_TRUE(page_blank(s, 1));
  EXPECT_EQ(s.visible_page(), 0);
}

// Three keys that are no answer each cause a redraw and another wait, and "c" ends the fourth
// wait, hence 4 for both counters. One key is enough for an answer; no Enter has to follow.
TEST(PauseScreen, EnterADigitOrAFunctionKeyDrawTheScreenAgain) {
  PauseBench b(test::keys_of("\r5") + std::deque<KeyPress>{test::extended_key(59)} +
               test::keys_of("c"));
  ASSERT_TRUE(pause_key_taken(b.c, escape_key()));
  int waits = 0, fresh = 0;
  b.keys->before_read = [&](bool waiting) {
    if (!waiting) return;
    ++waits;
    // Drawn again each time: the echo of the previous answer is gone.
    fresh += pause_screen_shown(b.m.io.screen, 1);
  };
  pause_handler(b.c);
  EXPECT_EQ(waits, 4);
  EXPECT_EQ(fresh, 4);
  EXPECT_EQ(b.keys->keys_left(), 0u);
  EXPECT_EQ(b.m.io.screen.visible_page(), 0);
}

// The first Escape interrupts the timed wait at 500 ms, and the second is pressed once page 1 is
// visible, while the pause screen is up. That second press brings the screen back after the first
// "c", so the second "c" is needed to get out.
TEST(PauseScreen, EscapeWhileItWaitsBringsItBackAfterContinue) {
  PauseBench b(test::keys_of("cc"));
  Screen& s = b.m.io.screen;
  b.keys->interrupt([&] { return b.now_ms() >= 500; }, escape_key());
  b.keys->interrupt([&] { return s.visible_page() == 1; }, escape_key());
  int fresh = 0;
  b.keys->before_read = [&](bool waiting) { fresh += waiting && pause_screen_shown(s, 1); };
  wait_seconds(b.c, 2);
  EXPECT_EQ(fresh, 2);
  EXPECT_EQ(b.keys->keys_left(), 0u);
  EXPECT_EQ(b.keys->interrupts_left(), 0u);
  // Two pauses add nothing to the two seconds on this clock.
  EXPECT_EQ(b.now_ms(), 2000);
  EXPECT_EQ(b.c.st.escape_trap, kOn);
  EXPECT_FALSE(b.c.st.pause_pending);
  EXPECT_EQ(s.visible_page(), 0);
}

// Escape comes at 2000 ms and "s" answers at once. The program then ends with status 130 at 3000
// ms instead of waiting until 10000.
TEST(PauseScreen, StopDuringATimedWaitEndsAfterOneSecondWithoutClearing) {
  PauseBench b(test::keys_of("s"));
  Screen& s = b.m.io.screen;
  print_at(b.c, 5, 1, "WORKING");
  b.keys->interrupt([&] { return b.now_ms() >= 2000; }, escape_key());
  EXPECT_EQ(test::end_status([&] { wait_seconds(b.c, 10); }), 130);
  // One second after the answer; the rest of the timed wait does not pass.
  EXPECT_EQ(b.now_ms(), 3000);
  // Page 0 is in view again although page 1 keeps its text, so the user is left looking at the
  // program's own screen.
  EXPECT_EQ(s.visible_page(), 0);
  EXPECT_EQ(s.active_page(), 0);
  EXPECT_EQ(row_of(s, 0, 5), "WORKING");
  // The pause screen stays as it was, with the answer echoed in upper case.
  EXPECT_EQ(row_of(s, 1, 9), "                               Program Is Paused");
  EXPECT_EQ(row_of(s, 1, 19), kPrompt + "S");
}

// Gives the restart test a trap to install: active_trap must be set beforehand, or finding it null
// afterwards would prove nothing.
TrapVerdict some_trap(Ctx&, const BasicError&) {
  return TrapVerdict::retry;
}

TEST(PauseScreen, RestartClearsTheScreenAndTheTraps) {
  PauseBench b(test::keys_of("r"));
  Screen& s = b.m.io.screen;
  install_trap(b.c, some_trap);
  print_at(b.c, 5, 1, "WORKING");
  ASSERT_TRUE(pause_key_taken(b.c, escape_key()));
  // Restart leaves pause_handler by exception, so the checks below show what was already cleaned
  // up when it was thrown.
  EXPECT_THROW(pause_handler(b.c), RestartRun);
  EXPECT_TRUE(page_blank(s, 1));
  EXPECT_EQ(s.visible_page(), 0);
  EXPECT_EQ(s.active_page(), 0);
  EXPECT_EQ(b.c.st.escape_trap, kOff);
  EXPECT_EQ(b.c.st.scroll_lock_trap, kOff);
  EXPECT_EQ(b.c.st.active_trap, nullptr);
  EXPECT_FALSE(b.c.st.pause_pending);
}

// The notice has fixed rows, 20 to 23, wherever the cursor was, and leaves the cursor on row 24.
// Row 22 stays blank, and row 1 shows that nothing is written at the top.
TEST(PauseKeys, NoticeRows) {
  PauseBench b;
  show_pause_key_notice(b.c);
  const Screen& s = b.m.io.screen;
  EXPECT_EQ(row_of(s, 0, 20),
            "         To Stop (pause) This Program Press The    : Scroll Lock   Key");
  EXPECT_EQ(row_of(s, 0, 21),
            "                       Or The                      : Escape        Key");
  EXPECT_EQ(row_of(s, 0, 22), "");
  EXPECT_EQ(row_of(s, 0, 23),
            "          The Control Break Key Will Stop the Program And Exit To DOS");
  EXPECT_EQ(s.cursor_row(), 24);
  EXPECT_EQ(row_of(s, 0, 1), "");
}

TEST(CtrlBreak, EndsATimedWaitAndDiscardsTheKeysTypedAhead) {
  PauseBench b;
  // All three presses fall due at 1000 ms and arrive in this order, so "x" and Escape are already
  // behind the break when it is acted on.
  for (const KeyPress& k : {ctrl_break_key(), test::keys_of("x")[0], escape_key()})
    b.keys->interrupt([&] { return b.now_ms() >= 1000; }, k);
  EXPECT_EQ(test::end_status([&] { wait_seconds(b.c, 10); }), 130);
  // Ctrl+Break ends the wait at once, without the extra second that the "s" answer takes.
  EXPECT_EQ(b.now_ms(), 1000);
  EXPECT_EQ(b.keys->interrupts_left(), 0u);
  EXPECT_FALSE(b.m.io.keyboard.key_waiting());
  // The Escape behind it does not pause: the program ends first.
  EXPECT_TRUE(page_blank(b.m.io.screen, 1));
}

// Ctrl+Break also works as a key of a script, not only as a timed press. The wait ends with
// ProgramEnd and the "xy" behind it is thrown away.
TEST(CtrlBreak, EndsAKeyWaitOfAScript) {
  test::TestMachine m;
  m.set_keys(std::deque<KeyPress>{ctrl_break_key()} + test::keys_of("xy"));
  // Built by hand because PauseBench would make these a person's keys.
  Ctx c{m.io, RunState{}};
  attach_keyboard_hook(c);
  install_pause_keys(c);
  EXPECT_THROW(wait_key(c), ProgramEnd);
  EXPECT_FALSE(m.io.keyboard.key_waiting());
}

}  // namespace
}  // namespace stelvan
