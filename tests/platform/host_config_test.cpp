// Tests of the host configuration file: where it is, the port targets and the paper it
// keeps, and one clear error for a bad line.
#include "platform/host_config.h"

#include <gtest/gtest.h>

#include "support/host_files.h"

namespace stelvan {
namespace {

// Checks which path the configuration file gets from two folder names, and what read_host_config
// makes of the text in that file. The fixture creates a stelvan folder inside a temporary one. A
// test then puts its text there with write(), reads it back through path_ and compares either the
// collected settings or the whole error message.
class HostConfigTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure here keeps the test body from running, so nothing is written under an empty
    // folder name.
    ASSERT_FALSE(folder_.empty());
    tmp_.folder("stelvan");
  }
  void write(const std::string& text) { tmp_.file("stelvan/stelvan.conf", text); }

  test::TempFolder tmp_;
  // Members are initialised in order of declaration, so tmp_ has to stay above the two paths taken
  // from it.
  std::string folder_ = tmp_.path();
  std::string path_ = tmp_.at("stelvan/stelvan.conf");
};

TEST(HostConfigPath, FollowsTheXdgFolders) {
  // The first folder counts only when it is absolute. Null, empty or relative falls back to
  // .config under the second, and without an absolute second folder the path is empty.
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
      "Paper = Letter\n"
      "lpt1 = /dev/usb/lp0\n"
      "paper = A4\n");
  HostConfig config;
  std::string error;
  ASSERT_TRUE(read_host_config(path_, config, error)) << error;
  // Each target read at once: its port, form, and the words or path it goes to.
  std::vector<std::string> read;
  for (const auto& [port, target] : config.targets) {
    std::string to = target.path;
    for (const std::string& word : target.words) to += "[" + word + "]";
    read.push_back(port + " " + std::to_string(static_cast<int>(target.form)) + " " + to);
  }
  EXPECT_EQ(read, (std::vector<std::string>{"lpt1 1 [lp][-d][office]", "lpt2 2 /tmp/listing.txt",
                                            "com1 0 [lpr][-P][big one]", "lpt1 0 /dev/usb/lp0"}));
  ASSERT_TRUE(config.paper);  // the last paper line wins
  EXPECT_EQ(config.paper->name, "a4");
  EXPECT_NEAR(config.paper->width, 595.3, 0.1);
  EXPECT_NEAR(config.paper->height, 841.9, 0.1);
  config = {};
  EXPECT_TRUE(read_host_config(folder_ + "/none.conf", config, error));  // no file: nothing
  EXPECT_TRUE(config.targets.empty());
}

TEST_F(HostConfigTest, ABadLineIsOneErrorNamingFileAndLine) {
  using namespace std::string_literals;
  struct Case {
    std::string text;
    std::string error;  // after "stelvan: FILE:"
  } cases[] = {
      {"lpt1 = out.prn\nprinter = x\n",
       "2: want PORT = TARGET (PORT one of lpt1 to lpt3 or com1 to com4) or paper = NAME"},
      {"lpt4 = x\n",
       "1: want PORT = TARGET (PORT one of lpt1 to lpt3 or com1 to com4) or paper = NAME"},
      {"scrn = x\n",
       "1: want PORT = TARGET (PORT one of lpt1 to lpt3 or com1 to com4) or paper = NAME"},
      {"lpt1: = x\n",
       "1: want PORT = TARGET (PORT one of lpt1 to lpt3 or com1 to com4) or paper = NAME"},
      {"lpt1 pdf:x\n",
       "1: want PORT = TARGET (PORT one of lpt1 to lpt3 or com1 to com4) or paper = NAME"},
      {"\n\nlpt1 =\n", "3: no target after ="},
      {"paper = a44\n",
       "1: unknown paper 'a44' (want a paper name such as a4, letter or legal, or continuous)"},
      {"paper =\n",
       "1: unknown paper '' (want a paper name such as a4, letter or legal, or continuous)"},
      {"lpt1 = pdf:\n", "1: nothing after pdf:"},
      {"lpt1 = |lp -d 'office\n", "1: a ' is not closed"},
      {"lpt1 = |gzip > x.gz\n",
       "1: the command is not run by a shell: quote the > to pass it on as it is"},
      // No value holds a control byte, whatever it names; tabs and a CR LF line end are
      // blanks.
      {"lpt1 = out.prn\nlpt2 = /tmp/a\0b.prn\n"s, "2: a control byte (0x00) in the line"},
      {"lpt1 = |lp -d 'off\0ice'\n"s, "1: a control byte (0x00) in the line"},
      {"paper = a4\0\n"s, "1: a control byte (0x00) in the line"},
      {"paper\t=\ta4\r\nlpt1 = a\x1b[31m.prn\r\n", "2: a control byte (0x1b) in the line"},
      {"lpt1 = |lp -d of\rfice\n", "1: a control byte (0x0d) in the line"},
      {"lpt1 = x\x7f.prn\n", "1: a control byte (0x7f) in the line"},
  };
  for (const Case& c : cases) {
    write(c.text);
    HostConfig config;
    std::string error;
    EXPECT_FALSE(read_host_config(path_, config, error)) << c.text;
    EXPECT_EQ(error, "stelvan: " + path_ + ":" + c.error) << c.text;
  }
}

}  // namespace
}  // namespace stelvan
