// The program refusing to start on a bad line of the host configuration file, or on a
// bad printer target on the command line.
#include <gtest/gtest.h>

#include "support/host_files.h"
#include "support/process.h"

namespace stelvan {
namespace {

TEST(HostConfigRun, TheProgramStopsOnABadLineBeforeAnyScreen) {
  test::TempFolder tmp;
  std::string folder = tmp.path();
  tmp.folder("stelvan");
  tmp.file("stelvan/stelvan.conf", "lpt1 = |lp 'office\n");
  std::string path = tmp.at("stelvan/stelvan.conf");
  test::ProcessResult r =
      test::run_process({"env", "XDG_CONFIG_HOME=" + folder, STELVAN_BINARY, "/n=c:\\X.BAS"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "stelvan: " + path + ":1: a ' is not closed\n");
  EXPECT_EQ(r.out, "");  // nothing of any screen
  // A bad target on the command line too, with the option named.
  r = test::run_process({"env", "XDG_CONFIG_HOME=" + folder + "/none", STELVAN_BINARY,
                         "--lpt2=pdf:", "/n=c:\\X.BAS"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err,
            "stelvan: --lpt2: nothing after pdf:\nTry 'stelvan --help' for more information.\n");
  EXPECT_EQ(r.out, "");
}

}  // namespace
}  // namespace stelvan
