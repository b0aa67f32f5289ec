// Paper sheets: the names the paper library knows.
#include "platform/paper_sheet.h"

#include <gtest/gtest.h>

namespace stelvan {
namespace {

TEST(PaperSheet, KnowsThePaperLibrarysNamesInAnyCase) {
  struct Case {
    const char* given;
    const char* name;
    double width, height;
  } cases[] = {
      {"a4", "a4", 595.276, 841.89},      {"Letter", "letter", 612, 792},
      {"LEGAL", "legal", 612, 1008},      {"a5", "a5", 419.528, 595.276},
      {"continuous", "continuous", 0, 0},
  };
  for (const Case& c : cases) {
    Sheet sheet;
    ASSERT_TRUE(find_sheet(c.given, sheet)) << c.given;
    EXPECT_EQ(sheet.name, c.name);
    EXPECT_NEAR(sheet.width, c.width, 0.01) << c.given;
    EXPECT_NEAR(sheet.height, c.height, 0.01) << c.given;
  }
  Sheet sheet;
  for (const char* unknown : {"", "a44", "fanfold", "a4 "})
    EXPECT_FALSE(find_sheet(unknown, sheet)) << "'" << unknown << "'";
}

}  // namespace
}  // namespace stelvan
