// Small source files listed by the whole program and compared byte for byte with their
// expected listings in tests/data/listing (tab stops, masked control codes, form feeds,
// wrapped lines, page ejects and headers, a file written on Unix).
#include <gtest/gtest.h>

#include <sstream>

#include "support/host_files.h"
#include "support/machine.h"

namespace stelvan {
namespace {

std::string data_file(const std::string& name) {
  return test::read_file(std::string(STELVAN_SOURCE_DIR) + "/tests/data/listing/" + name);
}

// The listing from its first listing page on: the title page before it shows the host's
// free space and the file's time.
std::string listing_after_title_page(const std::string& printed) {
  const std::string end_of_entry = " bytes free\r\n";
  size_t at = printed.find(end_of_entry);
  return at == std::string::npos ? "" : printed.substr(at + end_of_entry.size());
}

TEST(GoldenListings, MatchTheirExpectedBytes) {
  struct Case {
    const char* source;
    bool page_format_control;
    int page_length;
    const char* expected;
  } cases[] = {
      {"TABS.BAS", true, 66, "TABS.prn"},
      {"CONTROLS.BAS", true, 12, "CONTROLS.prn"},
      {"CONTROLS.BAS", false, 66, "CONTROLS-OFF.prn"},
      {"EJECT.BAT", true, 66, "EJECT.prn"},
      // Line feeds alone end its lines: the file holds no carriage return.
      {"UNIX.BAS", true, 66, "UNIX.prn"},
  };
  for (const auto& t : cases) {
    SCOPED_TRACE(t.expected);
    test::TestMachine m;
    std::string source = data_file(t.source);
    ASSERT_FALSE(source.empty());
    m.write_file(t.source, source);
    m.write_settings("lpt1:", t.page_length, 96, t.page_format_control);
    m.set_keys("n\r\r\r");
    ASSERT_EQ(m.run(std::string("/n=c:\\") + t.source), 0);
    std::string listing = listing_after_title_page(*m.printer);
    std::string expected = data_file(t.expected);
    ASSERT_FALSE(expected.empty());
    // Compared line by line first, so that a difference is shown where it is.
    std::istringstream have(listing), want(expected);
    std::string h, w;
    for (int line = 1; std::getline(want, w); ++line) {
      ASSERT_TRUE(std::getline(have, h)) << "listing ends before line " << line;
      ASSERT_EQ(h, w) << "line " << line;
    }
    EXPECT_EQ(listing, expected);
  }
}

}  // namespace
}  // namespace stelvan
