// The setup screen over the stored settings, the printer test, saving, the pre-print
// notice and the page values the listing starts with.
#include "output/output_setup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "output/setup_fixture.h"

namespace stelvan {
namespace {

using test::row_with;

const std::string kPrompt = "    Enter Number to change  or  'cr' to accept all Above :";

std::vector<std::string> setup_rows(const std::string& device, const std::string& width,
                                    const std::string& length, const std::string& lpi) {
  return {row_with({{1, "    1: Current Printer      :"}, {33, device}}),
          row_with({{1, "    2: Page Width (chars)          :"}, {39, width}}),
          row_with({{1, "    3: Page Length (lines)         :"}, {39, length}}),
          row_with({{1, "    4: Printing Lines Per Inch     :"}, {39, lpi}})};
}

std::vector<std::string> seen_values(const test::SeenScreen& s) {
  return {s.rows[8], s.rows[10], s.rows[12], s.rows[14]};
}

class OutputSetup : public test::SetupTest {
 protected:
  void write_settings(const std::vector<std::string>& data) {
    std::string bytes = "C:\\$morwe.nt$\r\nStelvan Full Lister\r\n";
    for (const auto& l : data) bytes += l + "\r\n";
    bytes += "Printer Setup 1\r\nQ.T.Morwent\r\n01-02-1993\r\n11:12:13\r\n";
    m.write_file("$morwe.nt$", bytes);
  }
};

TEST_F(OutputSetup, WithoutSettingsFileTheDefaultsAreShownAndNothingIsSaved) {
  auto watch = keys("\r\r");
  c.st.page_line_count = 17;
  run_output_setup(c, c.st.settings_path);
  ASSERT_EQ(watch->seen.size(), 2u);

  const auto& setup = watch->seen[0];
  EXPECT_EQ(setup.visible, 2);
  EXPECT_EQ(setup.active, 2);
  EXPECT_EQ(setup.rows[5], "                             Program Setup Screen");
  EXPECT_EQ(seen_values(setup), setup_rows("lpt1:", " 132", "Page Format Control Disabled", " 6"));
  for (int r : {1, 2, 3, 4, 6, 7, 9, 11, 13, 15, 16, 21, 23}) EXPECT_EQ(setup.rows[r], "") << r;
  EXPECT_EQ(setup.rows[22], kPrompt);
  EXPECT_EQ(setup.cursor_row, 22);
  EXPECT_EQ(setup.cursor_col, 62);

  const auto& notice = watch->seen[1];
  EXPECT_EQ(notice.visible, 3);
  EXPECT_EQ(notice.foreground, 15);
  EXPECT_EQ(notice.rows[2], row_with({{28, "Selected Printer : lpt1:"}}));
  EXPECT_EQ(notice.rows[4], row_with({{26, " Do Not Turn The Printer Off"}}));
  EXPECT_EQ(notice.rows[6], row_with({{39, "OR"}}));
  EXPECT_EQ(notice.rows[8], row_with({{18, " Make It Not Ready Till The Program Has Ended"}}));
  EXPECT_EQ(notice.rows[12], row_with({{26, " SET PAPER TO TOP OF FORM"}}));
  EXPECT_EQ(notice.rows[22], row_with({{28, " 'CR'  TO CONTINUE"}}));

  EXPECT_EQ(*m.printer, "\x11\r");
  EXPECT_TRUE(c.st.listing.is_open());
  EXPECT_FALSE(settings_exist());
  EXPECT_EQ(c.st.page_line_count, 0);
  EXPECT_EQ(c.st.printable_lines, 60);
  EXPECT_EQ(c.st.page_eject_code, "");
  EXPECT_EQ(c.st.active_trap, &general_error_trap);
  EXPECT_EQ(m.io.screen.active_page(), 0);
  EXPECT_EQ(m.io.screen.visible_page(), 0);
  EXPECT_EQ(m.io.screen.foreground(), 15);
  for (int page = 0; page <= 3; ++page) EXPECT_TRUE(test::page_blank(m.io.screen, page)) << page;
}

TEST_F(OutputSetup, TestBytesAreSentBeforeThePrePrintNotice) {
  auto watch = keys("\r\r");
  watch->before_key[1] = [&] { EXPECT_EQ(*m.printer, "\x11\r"); };
  run_output_setup(c, c.st.settings_path);
}

TEST_F(OutputSetup, StoredValuesAndTheirDefaults) {
  struct Case {
    const char* what;
    std::vector<std::string> data;
    std::vector<std::string> shown;  // device, width, length, lines per inch
    int length, lpi, alternate;
  };
  const Case cases[] = {
      {"stored",
       {"lpt2:", " 88", " 80", " 8", " 6", "\f"},
       {"lpt2:", " 80", " 88", " 8"},
       88,
       8,
       6},
      {"no line spacing: letter length at 6 and 8",
       {"lpt2:", " 88", " 80", " 0", " 6", "\f"},
       {"lpt2:", " 80", " 66", " 6"},
       66,
       6,
       8},
      {"no alternate spacing",
       {"lpt2:", " 51", " 80", " 8", " 0", "\f"},
       {"lpt2:", " 80", " 66", " 6"},
       66,
       6,
       8},
      {"empty device, length -0.5, width 0",
       {"", "-0.5", " 0", " 6", " 8", "\f"},
       {"lpt1:", " 132", " 66", " 6"},
       66,
       6,
       8},
      {"format control off",
       {"lpt3:", " 70", " 96", " 6", " 8", ""},
       {"lpt3:", " 96", "Page Format Control Disabled", " 6"},
       70,
       6,
       8},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    write_settings(k.data);
    auto watch = keys("\r");
    setup_screen(c, c.st.settings_path);
    ASSERT_EQ(watch->seen.size(), 1u);
    EXPECT_EQ(seen_values(watch->seen[0]),
              setup_rows(k.shown[0], k.shown[1], k.shown[2], k.shown[3]));
    EXPECT_EQ(c.st.page_length, k.length);
    EXPECT_EQ(c.st.lines_per_inch, k.lpi);
    EXPECT_EQ(c.st.alternate_lpi, k.alternate);
  }
}

TEST_F(OutputSetup, StoredDeviceNameIsOpenedAsAFileNeverAsACommand) {
  write_settings({"LISTING.TXT", " 66", " 80", " 6", " 8", "\f"});
  keys("\r\r");
  run_output_setup(c, c.st.settings_path);
  EXPECT_EQ(m.read_file("LISTING.TXT"), "\x11\r");

  // A name that looks like a command line is a (bad) file name: the test fails and is
  // reported, and nothing is run.
  write_settings({"|touch pwned", " 66", " 80", " 6", " 8", "\f"});
  keys(
      "\r"
      "q\r"
      "q\r"
      "q\r");
  test::end_status([&] { run_output_setup(c, c.st.settings_path); });
  EXPECT_FALSE(std::filesystem::exists(m.dir + "/pwned"));
  EXPECT_FALSE(std::filesystem::exists("pwned"));
}

TEST_F(OutputSetup, OtherKeysOnlyRedrawTheScreen) {
  auto watch = keys("x5 0\r\r");
  run_output_setup(c, c.st.settings_path);
  ASSERT_EQ(watch->seen.size(), 6u);
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(watch->seen[i].rows[22], kPrompt) << i;  // no echo
    EXPECT_EQ(seen_values(watch->seen[i]),
              setup_rows("lpt1:", " 132", "Page Format Control Disabled", " 6"));
  }
  EXPECT_FALSE(settings_exist());
}

TEST_F(OutputSetup, ConfirmingTheSamePrinterStillSavesTheSettings) {
  keys("11y\r\r");
  run_output_setup(c, c.st.settings_path);
  EXPECT_EQ(m.read_file("$morwe.nt$"),
            "C:\\$morwe.nt$\r\nStelvan Full Lister\r\nlpt1:\r\n 66\r\n 132\r\n 6\r\n 8\r\n\r\n"
            "Printer Setup 1\r\nQ.T.Morwent\r\n09-23-1992\r\n10:15:30\r\n");
}

TEST_F(OutputSetup, EachItemChangesItsValueAndTheScreenShowsIt) {
  auto watch = keys(
      "12y"
      "23y"
      "31y"
      "4"
      "\r\r");
  m.io.printer_ports.map_sink(
      "lpt2", [bytes = m.printer] { return std::make_unique<test::CaptureSink>(bytes); });
  run_output_setup(c, c.st.settings_path);
  // The screen after each item: printer, width, length (format control on), switch.
  const auto& seen = watch->seen;
  ASSERT_EQ(seen.size(), 12u);
  EXPECT_EQ(seen_values(seen[3]),
            setup_rows("lpt2:", " 132", "Page Format Control Disabled", " 6"));
  EXPECT_EQ(seen_values(seen[6]), setup_rows("lpt2:", " 96", "Page Format Control Disabled", " 6"));
  EXPECT_EQ(seen_values(seen[9]), setup_rows("lpt2:", " 96", " 66", " 6"));
  EXPECT_EQ(seen_values(seen[10]), setup_rows("lpt2:", " 96", " 88", " 8"));
  EXPECT_EQ(c.st.printable_lines, 82);
  EXPECT_EQ(m.read_file("$morwe.nt$"),
            "C:\\$morwe.nt$\r\nStelvan Full Lister\r\nlpt2:\r\n 88\r\n 96\r\n 8\r\n 6\r\n\f\r\n"
            "Printer Setup 1\r\nQ.T.Morwent\r\n09-23-1992\r\n10:15:30\r\n");
}

TEST_F(OutputSetup, AFailedSaveIsSilentAndKeepsTheOldFile) {
  write_settings({"lpt1:", " 66", " 80", " 6", " 8", "\f"});
  const std::string old_file = m.read_file("$morwe.nt$");
  struct NoNewFiles : HostSettingsStore {
    int replace(const std::string&, std::string_view) override { return kAccessError; }
  };
  m.io.settings_store = std::make_unique<NoNewFiles>();
  auto watch = keys("23y\r\r");
  run_output_setup(c, c.st.settings_path);
  EXPECT_EQ(watch->seen.size(), 5u);
  EXPECT_EQ(c.st.page_width, 96);
  EXPECT_EQ(m.read_file("$morwe.nt$"), old_file);
  EXPECT_EQ(c.st.active_trap, &general_error_trap);
}

TEST_F(OutputSetup, PrePrintNoticeWaitsForEnter) {
  auto watch = keys("x \r");
  int mono = 0;
  c.st.page_line_count = 9;
  show_preprint_notice(c, "lpt3:", c.st.page_line_count, mono);
  EXPECT_EQ(watch->seen.size(), 3u);
  EXPECT_EQ(watch->seen[2].rows[22], row_with({{28, " 'CR'  TO CONTINUE"}}));
  EXPECT_EQ(watch->seen[2].rows[23], "");
  EXPECT_EQ(c.st.page_line_count, 0);
}

TEST_F(OutputSetup, MonochromeDisplayNeverLeavesPageZero) {
  c.st.monochrome_display = 10;
  m.printer_failures = {{0, kOutOfPaper}};
  // Every item, a failed test with a retry, then the pre-print notice.
  auto watch = keys(
      "12y"
      "23y"
      "34y"
      "4"
      "\r"
      "\r"
      "n\r"
      "\r");
  m.io.printer_ports.map_sink("lpt2", [this] {
    return std::make_unique<test::CaptureSink>(m.printer, m.printer_failures);
  });
  run_output_setup(c, c.st.settings_path);
  for (size_t i = 0; i < watch->seen.size(); ++i) {
    EXPECT_EQ(watch->seen[i].active, 0) << i;
    EXPECT_EQ(watch->seen[i].visible, 0) << i;
  }
  // The question of the recovery replaces the printer line on row 22.
  ASSERT_EQ(watch->seen.size(), 15u);
  const auto& question = watch->seen[12];
  for (int r = 1; r <= 25; ++r)
    EXPECT_EQ(question.rows[r], r == 22 ? "DO YOU WANT TO RESELECT THE PRINTER  Y/N ?" : "") << r;
  EXPECT_EQ(*m.printer, "\x11\r");
  EXPECT_EQ(c.st.page_eject_code, "");
  EXPECT_EQ(c.st.page_length, 88);
  for (int page = 1; page <= 3; ++page) EXPECT_TRUE(test::page_blank(m.io.screen, page)) << page;
  EXPECT_EQ(m.io.screen.active_page(), 0);
  EXPECT_EQ(m.io.screen.visible_page(), 0);
}

}  // namespace
}  // namespace stelvan
