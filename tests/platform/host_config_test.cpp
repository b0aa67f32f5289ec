// Tests of the host configuration file: where it is, the port targets it keeps, and one
// clear error for a bad line.
#include "platform/host_config.h"

#include <gtest/gtest.h>

#include "support/host_files.h"

namespace stelvan {
namespace {

class HostConfigTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(folder_.empty());
    tmp_.folder("stelvan");
  }
  void write(const std::string& text) { tmp_.file("stelvan/stelvan.conf", text); }

  test::TempFolder tmp_;
  std::string folder_ = tmp_.path();
  std::string path_ = tmp_.at("stelvan/stelvan.conf");
};

TEST(HostConfigPath, FollowsTheXdgFolders) {
  EXPECT_EQ(host_config_path("/cfg", "/home/u"), "/cfg/stelvan/stelvan.conf");
  EXPECT_EQ(host_config_path(nullptr, "/home/u"), "/home/u/.config/stelvan/stelvan.conf");
  EXPECT_EQ(host_config_path("", "/home/u"), "/home/u/.config/stelvan/stelvan.conf");
  EXPECT_EQ(host_config_path("relative", "/home/u"), "/home/u/.config/stelvan/stelvan.conf");
  EXPECT_EQ(host_config_path(nullptr, nullptr), "");
  EXPECT_EQ(host_config_path(nullptr, "relative"), "");
}

TEST_F(HostConfigTest, KeepsPortTargets) {
  write(
      "# printers of the office\n"
      "\n"
      "lpt1 = pdf:|lp -d office\n"
      "  LPT2=text:/tmp/listing.txt  \r\n"
      "com1 =  |lpr -P 'big one'\n"
      "lpt1 = /dev/usb/lp0\n");
  std::vector<std::pair<std::string, std::string>> devices;
  std::string error;
  ASSERT_TRUE(read_host_config(path_, devices, error)) << error;
  using P = std::pair<std::string, std::string>;
  EXPECT_EQ(devices, (std::vector<P>{{"lpt1", "pdf:|lp -d office"},
                                     {"lpt2", "text:/tmp/listing.txt"},
                                     {"com1", "|lpr -P 'big one'"},
                                     {"lpt1", "/dev/usb/lp0"}}));
  devices.clear();
  EXPECT_TRUE(read_host_config(folder_ + "/none.conf", devices, error));  // no file: nothing
  EXPECT_TRUE(devices.empty());
}

TEST_F(HostConfigTest, ABadLineIsOneErrorNamingFileAndLine) {
  struct Case {
    const char* text;
    std::string error;  // after "stelvan: FILE:"
  } cases[] = {
      {"lpt1 = out.prn\nprinter = x\n",
       "2: want PORT = TARGET, PORT one of lpt1 to lpt3 or com1 to com4"},
      {"lpt4 = x\n", "1: want PORT = TARGET, PORT one of lpt1 to lpt3 or com1 to com4"},
      {"scrn = x\n", "1: want PORT = TARGET, PORT one of lpt1 to lpt3 or com1 to com4"},
      {"lpt1: = x\n", "1: want PORT = TARGET, PORT one of lpt1 to lpt3 or com1 to com4"},
      {"lpt1 pdf:x\n", "1: want PORT = TARGET, PORT one of lpt1 to lpt3 or com1 to com4"},
      {"\n\nlpt1 =\n", "3: no target after ="},
      {"lpt1 = pdf:\n", "1: nothing after pdf:"},
      {"lpt1 = |lp -d 'office\n", "1: a ' is not closed"},
      {"lpt1 = |gzip > x.gz\n",
       "1: the command is not run by a shell: quote the > to pass it on as it is"},
  };
  for (const Case& c : cases) {
    write(c.text);
    std::vector<std::pair<std::string, std::string>> devices;
    std::string error;
    EXPECT_FALSE(read_host_config(path_, devices, error)) << c.text;
    EXPECT_EQ(error, "stelvan: " + path_ + ":" + c.error) << c.text;
  }
}

}  // namespace
}  // namespace stelvan
