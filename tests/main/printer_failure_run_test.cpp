// A printer that fails while the listing is written: the error report is shown, and
// after Enter the unsent output goes out again, so that the finished listing is byte for
// byte the one of a run without failure; after Q the program stops and nothing is doubled.
#include <gtest/gtest.h>

#include "listing/listing_pages.h"
#include "main/main_flow.h"
#include "output/listing_channel.h"
#include "output/page_eject.h"
#include "support/listing_start.h"
#include "support/machine.h"
#include "support/screen_answers.h"

namespace stelvan {
namespace {

using Failure = test::CaptureSink::Failure;

// What the listing channel sends at a time.
constexpr size_t kSend = 256 * 1024;

// A source file whose listing is about 600 KiB: the listing channel sends it in two full
// buffers and a last part at the end of the listing.
std::string big_source() {
  std::string text;
  for (int i = 1; i <= 10000; ++i)
    text += "LINE " + std::to_string(i) + ": PRINT \"THE QUICK BROWN FOX JUMPS OVER\"; X" +
            std::to_string(i * 7) + "\r\n";
  return text;
}

// The listing as the listing loop writes it, one line at a time with its page work, on
// a channel opened the way the output setup opens it; then the last part is sent.
std::string list_lines(test::TestMachine& m, Ctx& c, int count) {
  EXPECT_EQ(test::start_listing(c, 96, 60, "C:\\BIG.BAS"), 0);
  print_banner(c, "LISTING", c.st.source_stack[1], 240, c.st.page_width, true);
  for (int i = 1; i <= count; ++i) {
    c.st.current_line = "LINE " + std::to_string(i) + std::string(static_cast<size_t>(i % 90), '*');
    c.st.lines_read[1] = i;
    print_listing_line(c);
  }
  page_advance(c, 256);
  listing_flush(c);
  return *m.printer;
}

TEST(PrinterFailure, TheListingLoopResendsExactlyWhatDidNotGoOut) {
  test::TestMachine clean;
  Ctx clean_ctx{clean.io, RunState{}};
  const std::string expected = list_lines(clean, clean_ctx, 10000);
  ASSERT_GT(expected.size(), 2 * kSend);
  const size_t end = expected.size();
  struct Case {
    const char* name;
    std::vector<Failure> plan;
  } cases[] = {
      {"first byte", {{0, 24}}},
      {"inside the first buffer", {{1000, 27}}},
      {"at the end of the first buffer", {{kSend, 57}}},
      {"inside the second buffer", {{kSend + 40000, 25}}},
      {"inside the last part", {{end - 3000, 24}}},
      {"last byte", {{end - 1, 27}}},
      {"twice at one place", {{5000, 24}, {5000, 27}}},
      {"in every part", {{10, 57}, {kSend + 6000, 24}, {end - 2, 25}}},
  };
  for (const auto& t : cases) {
    test::TestMachine m;
    m.printer_failures = t.plan;
    Ctx c{m.io, RunState{}};
    auto seen = test::answer_screens(m, "n", std::vector<std::string>(t.plan.size(), ""));
    std::string out = list_lines(m, c, 10000);
    EXPECT_TRUE(out == expected) << t.name << ": " << out.size() << " bytes, not " << end;
    ASSERT_EQ(seen->reports.size(), t.plan.size()) << t.name;
    for (size_t i = 0; i < t.plan.size(); ++i) {
      std::string number = std::to_string(t.plan[i].error);
      EXPECT_EQ(seen->reports[i].at(10, 40, number.size()), number) << t.name;
      EXPECT_EQ(seen->reports[i].at(6, 26, 31), "LAST DEVICE IN ERROR = LPT1    ") << t.name;
    }
  }
}

// Whole runs from the first screen. The keys answer the screens: n at the include
// question, Enter at every other wait, and one answer per error report.
struct WholeRun {
  test::TestMachine m;
  std::shared_ptr<test::ScreenAnswers> seen;
  int status = -1;

  WholeRun(std::vector<Failure> plan, std::vector<std::string> report_answers) {
    m.write_file("BIG.BAS", big_source());
    m.printer_failures = std::move(plan);
    seen = test::answer_screens(m, "n", std::move(report_answers));
    status = m.run("/n=c:\\BIG.BAS");
  }
  std::string listing() const { return test::without_free_space(*m.printer); }
};

TEST(PrinterFailure, AWholeRunRetriedAfterEachFailureGivesTheSameListing) {
  WholeRun clean({}, {});
  ASSERT_EQ(clean.status, 0);
  ASSERT_TRUE(clean.seen->reports.empty());
  const std::string expected = clean.listing();
  const size_t end = clean.m.printer->size();
  ASSERT_GT(end, 2 * kSend);
  struct Case {
    const char* name;
    std::vector<Failure> plan;
  } cases[] = {
      {"title page", {{200, 24}}},
      {"inside the first buffer", {{30000, 27}}},
      {"inside the second buffer", {{kSend + 26000, 57}}},
      {"inside the last part", {{end - 10000, 25}}},
      {"the last page eject", {{end - 2, 24}}},
      {"middle and end", {{50000, 27}, {end - 1, 57}}},
  };
  for (const auto& t : cases) {
    WholeRun run(t.plan, std::vector<std::string>(t.plan.size(), ""));
    EXPECT_EQ(run.status, 0) << t.name;
    EXPECT_TRUE(run.listing() == expected) << t.name << ": " << run.m.printer->size() << " bytes";
    ASSERT_EQ(run.seen->reports.size(), t.plan.size()) << t.name;
    for (size_t i = 0; i < t.plan.size(); ++i) {
      std::string number = std::to_string(t.plan[i].error);
      const auto& report = run.seen->reports[i];
      EXPECT_EQ(report.visible_page, 1) << t.name;
      EXPECT_EQ(report.at(10, 40, number.size()), number) << t.name;
      EXPECT_EQ(report.at(13, 41, 1), "2") << t.name;
      EXPECT_EQ(report.at(6, 26, 31), "LAST DEVICE IN ERROR = LPT1    ") << t.name;
    }
    EXPECT_EQ(run.m.row(10), std::string(35, ' ') + "D O N E") << t.name;
  }
}

TEST(PrinterFailure, QuittingAtTheReportStopsWithNothingSentTwice) {
  WholeRun clean({}, {});
  ASSERT_EQ(clean.status, 0);
  const size_t offset = 90000;
  WholeRun run({{offset, 27}}, {"q"});
  EXPECT_EQ(run.status, 1);
  ASSERT_EQ(run.seen->reports.size(), 1u);
  EXPECT_EQ(run.m.row(1), "CONTROL  0");
  EXPECT_EQ(run.m.row(5).rfind("Error 27 at pgm-ctr: ", 0), 0u) << run.m.row(5);
  // The printer holds what it took before it failed, and at most the rest of the listing
  // in order after it: nothing twice.
  std::string printed = run.listing();
  std::string whole = clean.listing();
  ASSERT_GE(run.m.printer->size(), offset);
  ASSERT_LE(printed.size(), whole.size());
  EXPECT_TRUE(whole.compare(0, printed.size(), printed) == 0);
}

}  // namespace
}  // namespace stelvan
