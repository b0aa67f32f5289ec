// A whole run that picks its file in the file finder.
#include <gtest/gtest.h>

#include "platform/keyboard.h"
#include "support/machine.h"

namespace stelvan {
namespace {

TEST(FileFinderRun, APickedFileIsListed) {
  test::TestMachine m;
  m.write_file("A.BAS", "REM A\r\n");
  m.write_file("SUB/PROG.BAS", "PRINT 1\r\n");
  m.write_file("SUB/ZZ.BAS", "REM Z\r\n");
  // Drive c; Right to SUB, Enter; Right twice to PROG.BAS, Enter; y; then no include
  // files, Enter at the setup screen and at the pre-print notice.
  KeyPress right = test::extended_key(kScanRight);
  std::deque<KeyPress> keys = test::keys_of("c");
  keys.push_back(right);
  for (KeyPress k : test::keys_of("\r")) keys.push_back(k);
  keys.push_back(right);
  keys.push_back(right);
  for (KeyPress k : test::keys_of("\ry\rn\r\r\r")) keys.push_back(k);
  m.set_keys(keys);
  EXPECT_EQ(m.run(""), 0);
  EXPECT_NE(m.printer->find("LISTING [ C:\\SUB\\PROG.BAS ]"), std::string::npos);
  EXPECT_NE(m.printer->find("PRINT 1\r\n"), std::string::npos);
  EXPECT_EQ(m.printer->find("REM"), std::string::npos);
}

}  // namespace
}  // namespace stelvan
