// The title screen: layout, composition out of sight, the 4-second wait, and a pause
// requested while it is shown.
#include "shell/title_screen.h"

#include <gtest/gtest.h>

#include "runtime/console.h"
#include "runtime/events.h"
#include "shell/pause.h"
#include "support/machine.h"
#include "support/screen_rows.h"

namespace stelvan {
namespace {

using test::ScriptedKeys;

// Expected on rows 20 to 23 of the title screen, the same rows on which show_pause_key_notice
// draws.
const std::string kNotice[] = {
    "         To Stop (pause) This Program Press The    : Scroll Lock   Key",
    "                       Or The                      : Escape        Key",
    "",
    "          The Control Break Key Will Stop the Program And Exit To DOS",
};

// Index 0 holds row 1. A blank row comes back as an empty string, so a cleared page equals 25
// empty strings.
std::vector<std::string> rows_of(const Screen& s, int page) {
  std::vector<std::string> rows;
  for (int r = 1; r <= Screen::kRows; ++r) rows.push_back(test::row_of(s, page, r));
  return rows;
}

// Builds the expected page with both lines centred. The starting column is half the free width,
// counted from 1, so one blank fewer stands before the text: 19 characters give (80 - 19) / 2 =
// 30, hence 29 blanks. Texts must not exceed 78 characters, or the unsigned subtraction wraps
// around.
std::vector<std::string> title_rows(const std::string& title, const std::string& version_line) {
  std::vector<std::string> rows(25);
  rows[2] = std::string((80 - title.size()) / 2 - 1, ' ') + title;
  rows[3] = std::string((80 - version_line.size()) / 2 - 1, ' ') + version_line;
  for (int i = 0; i < 4; ++i) rows[19 + i] = kNotice[i];
  return rows;
}

struct TitleBench {
  test::TestMachine m;
  Ctx c{m.io, RunState{}};
  ScriptedKeys* keys = nullptr;
  // Refers into m, so m has to be declared first.
  Screen& s = m.io.screen;

  // Leaves "WORKING" on row 5 of page 0, a mark by which the tests see whether that page was kept
  // or cleared.
  explicit TitleBench(std::deque<KeyPress> answers = {}) {
    keys = &m.set_keys(std::move(answers), /*interactive=*/true);
    attach_keyboard_hook(c);
    install_pause_keys(c);
    print_at(c, 5, 1, "WORKING");
  }
  int64_t now_ms() { return m.io.clock->monotonic_ms(); }
};

TEST(TitleScreen, ColourDisplayComposesOnPage2AndShowsItAtOnce) {
  struct Case {
    std::string title, version, date, version_line;
  } cases[] = {
      {"Stelvan Full Lister", "0.67", "23 SEPTEMBER 1992", "Version 0.67   23 SEPTEMBER 1992"},
      // Odd free widths: the column is rounded down.
      {"ABCDEFGHIJKLMNOPQRSTU", "1.0", "X", "Version 1.0   X"},
  };
  for (const auto& t : cases) {
    TitleBench b;
    std::vector<std::string> shown;
    uint64_t changes_before = b.s.change_count();
    uint64_t changes_seen = 0;
    b.keys->before_read = [&](bool) {
      // The first read during the wait is enough; later ones must not replace the copy taken then.
      if (!shown.empty()) return;
      EXPECT_EQ(b.s.visible_page(), 2);
      shown = rows_of(b.s, 2);
      changes_seen = b.s.change_count() - changes_before;
    };
    show_title_screen(b.c, t.title, t.version, t.date);
    EXPECT_EQ(shown, title_rows(t.title, t.version_line)) << t.title;
    // Nothing that could be seen changed before the finished page was shown.
    EXPECT_EQ(changes_seen, 1u);
    EXPECT_EQ(b.now_ms(), 4000);
    EXPECT_EQ(b.s.visible_page(), 0);
    EXPECT_EQ(b.s.active_page(), 0);
    // Page 2 is wiped once the time is up, while page 0 keeps its text.
    EXPECT_EQ(rows_of(b.s, 2), std::vector<std::string>(25));
    EXPECT_EQ(rows_of(b.s, 0)[4], "WORKING");
  }
}

// Here the title takes the place of the program's text. Row 5 is blank in the expected page, so
// "WORKING" must be gone before the title is shown, and afterwards page 0 is blank too. Page 2 is
// never drawn on.
TEST(TitleScreen, MonochromeDisplayWritesOnPage0AndClearsIt) {
  TitleBench b;
  b.c.st.monochrome_display = 10;
  std::vector<std::string> shown;
  b.keys->before_read = [&](bool) {
    if (!shown.empty()) return;
    EXPECT_EQ(b.s.visible_page(), 0);
    shown = rows_of(b.s, 0);
  };
  show_title_screen(b.c, "Stelvan Full Lister", "0.67", "23 SEPTEMBER 1992");
  EXPECT_EQ(shown, title_rows("Stelvan Full Lister", "Version 0.67   23 SEPTEMBER 1992"));
  EXPECT_EQ(b.now_ms(), 4000);
  EXPECT_EQ(rows_of(b.s, 0), std::vector<std::string>(25));
  EXPECT_EQ(rows_of(b.s, 2), std::vector<std::string>(25));
  EXPECT_EQ(b.s.visible_page(), 0);
}

// The pause begins at 1000 ms, and "continue" returns to page 0, not to the title on page 2. The
// remaining three seconds still pass, so the total stays 4000.
TEST(TitleScreen, ScrollLockPausesAndTheRestOfTheWaitPassesOnPage0) {
  TitleBench b(test::keys_of("c"));
  b.keys->interrupt([&] { return b.now_ms() >= 1000; }, test::scroll_lock_key());
  bool paused = false, answered = false;
  std::vector<int64_t> later_ticks;
  b.keys->before_read = [&](bool waiting) {
    // A read that waits is the pause screen asking for its answer; the other reads are the polls
    // of the timed wait.
    if (waiting) {
      paused = b.s.visible_page() == 1 && b.s.active_page() == 1;
      answered = true;
    } else if (answered) {
      // After "C": page 0 is shown as the pause left it while the title time runs out.
      EXPECT_EQ(b.s.visible_page(), 0);
      EXPECT_EQ(b.s.active_page(), 0);
      EXPECT_EQ(rows_of(b.s, 0)[4], "WORKING");
      later_ticks.push_back(b.now_ms());
    }
  };
  show_title_screen(b.c, "Stelvan Full Lister", "0.67", "23 SEPTEMBER 1992");
  EXPECT_TRUE(paused);
  // Guards front() and back() below, which need at least one poll after the answer.
  ASSERT_FALSE(later_ticks.empty());
  EXPECT_EQ(later_ticks.front(), 1050);  // the next tick after the pause at 1000
  EXPECT_EQ(later_ticks.back(), 4000);
  EXPECT_EQ(b.now_ms(), 4000);
  // The screen ends by clearing page 0, the active page after the pause; the title stays on page 2.
  EXPECT_EQ(rows_of(b.s, 0), std::vector<std::string>(25));
  EXPECT_EQ(rows_of(b.s, 2)[2], std::string(29, ' ') + "Stelvan Full Lister");
  EXPECT_EQ(b.s.visible_page(), 0);
}

}  // namespace
}  // namespace stelvan
