// The display check and the shared constants of start-up.
#include "shell/startup.h"

#include <gtest/gtest.h>

#include "support/machine.h"

namespace stelvan {
namespace {

// A result of 0 means no warning: the clock has not moved and all 25 rows are blank.
TEST(Startup, AColourDisplayIsCheckedSilently) {
  test::TestMachine m;
  Ctx c{m.io, RunState{}};
  int64_t before = m.io.clock->monotonic_ms();
  EXPECT_EQ(display_check(c), 0);
  EXPECT_EQ(m.io.clock->monotonic_ms(), before);
  for (int r = 1; r <= 25; ++r) EXPECT_EQ(m.row(r), "");
}

TEST(Startup, AMonochromeDisplayIsWarnedAboutForSixSeconds) {
  test::TestMachine m;
  m.io.monochrome = true;
  // Starts away from page 0, so the page checks below prove that the warning switches to it.
  m.io.screen.set_pages(2, 1);
  Ctx c{m.io, RunState{}};
  int64_t before = m.io.clock->monotonic_ms();
  // The pause and title tests put this same 10 into monochrome_display.
  EXPECT_EQ(display_check(c), 10);
  EXPECT_EQ(m.io.clock->monotonic_ms() - before, 6000);
  EXPECT_EQ(m.io.screen.active_page(), 0);
  EXPECT_EQ(m.io.screen.visible_page(), 0);
  EXPECT_EQ(m.row(10), "    Active Display is Monochrome Display Adaptor.");
  EXPECT_EQ(m.row(11), "    this program Needs a CGA to operate :");
  EXPECT_EQ(m.row(12), "  program  may not Function on this system");
}

TEST(Startup, SharedConstants) {
  test::TestMachine m;
  Ctx c{m.io, RunState{}};
  init_shared_constants(c);
  for (int n = 0; n < 32; ++n)
    EXPECT_EQ(c.st.control_char[n], std::string(1, static_cast<char>(n)));
  EXPECT_EQ(c.st.printer_test_code, "\x11");
  EXPECT_EQ(c.st.page_eject_code, "\f");
  EXPECT_EQ(c.st.page_margin, 6);
}

}  // namespace
}  // namespace stelvan
