// Whole runs with $include lines: the include question decides whether they are followed,
// include lines are taken as real sources write them, and a file that includes itself
// stops with the error report.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/host_files.h"
#include "support/machine.h"
#include "support/screen_answers.h"

namespace stelvan {
namespace {

// Whole runs: the include question decides whether $include lines are followed.
TEST(Includes, WholeRunsFollowIncludeLinesOnlyWhenAsked) {
  // The parts of the listing that must follow each other, in order; page ejects and the
  // banners' date and time depend on the setup and are not looked at here.
  struct Case {
    const char* answer;
    std::vector<std::string> parts;
  } cases[] = {
      {"y",
       {"\r\n$INCLUDE \"A.BAS\"\r\n", "\r\nLISTING [ A.BAS ] ", "\r\n\r\nINSIDE A\r\n",
        "\r\nRETURNING TO [ c:\\MAIN.BAS ] ", "\r\n\r\nEND\r\n\r\n\r\n", "END LISTING"}},
      {"n", {"\r\n\r\n$INCLUDE \"A.BAS\"\r\nEND\r\n\r\n\r\n", "END LISTING"}},
  };
  for (const auto& t : cases) {
    test::TestMachine m;
    m.write_file("MAIN.BAS", "$INCLUDE \"A.BAS\"\r\nEND\r\n");
    m.write_file("A.BAS", "INSIDE A\r\n");
    auto seen = test::answer_screens(m, t.answer, {});
    EXPECT_EQ(m.run("/n=c:\\MAIN.BAS"), 0) << t.answer;
    EXPECT_EQ(seen->include_questions, 1) << t.answer;
    EXPECT_TRUE(seen->reports.empty()) << t.answer;
    size_t at = 0;
    for (const auto& part : t.parts) {
      at = m.printer->find(part, at);
      ASSERT_NE(at, std::string::npos) << t.answer << ": " << part;
    }
    EXPECT_EQ(m.printer->find("INSIDE A") != std::string::npos, *t.answer == 'y') << t.answer;
    EXPECT_EQ(m.printer->find("RETURNING TO") != std::string::npos, *t.answer == 'y') << t.answer;
  }
}

// A whole run on a small program whose include lines are written as real sources write
// them: another metacommand that begins with the keyword, a padded name with a remark
// after it, the comment form (allowed), the keyword and a colon, a file found beside the
// file that names it, and a name without its closing quote. The listing from its first
// listing page on is compared with the expected bytes.
TEST(Includes, AWholeRunListsIncludeLinesAsRealSourcesWriteThem) {
  const std::string data = STELVAN_SOURCE_DIR "/tests/data/includes/";
  test::TestMachine m;
  for (const char* name :
       {"MAIN.BAS", "SCREEN.INC", "TYPES.BI", "UNCLOSED.INC", "LIB/KEYS.INC", "LIB/CODES.INC"})
    m.write_file(name, test::read_file(data + name));
  m.io.qb_includes = true;
  m.write_settings("lpt1:", 66, 96, true);
  m.set_keys("y\r\r\r");
  ASSERT_EQ(m.run("/n=c:\\MAIN.BAS"), 0) << m.row(5);
  const std::string end_of_entry = " bytes free\r\n";
  size_t at = m.printer->find(end_of_entry);
  ASSERT_NE(at, std::string::npos);
  EXPECT_EQ(m.printer->substr(at + end_of_entry.size()), test::read_file(data + "MAIN.prn"));
}

TEST(Includes, AWholeRunWithASelfIncludingFileEndsWithTheFinalLine) {
  test::TestMachine m;
  m.write_file("SELF.BAS", "$INCLUDE \"SELF.BAS\"\r\n");
  auto seen = test::answer_screens(m, "y", {""});
  EXPECT_EQ(m.run("/n=c:\\SELF.BAS"), 1);
  ASSERT_EQ(seen->reports.size(), 1u);
  EXPECT_EQ(seen->reports[0].at(13, 41, 1), "1");  // the stop class
  EXPECT_EQ(m.row(1), "CONTROL  1");
  EXPECT_EQ(m.row(5).rfind("Error 9 at pgm-ctr: ", 0), 0u) << m.row(5);
}

}  // namespace
}  // namespace stelvan
