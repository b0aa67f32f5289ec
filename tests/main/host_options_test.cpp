// The host command line: option forms, the host file and the DOS command tail, usage
// errors, the help made from the option table, and whole command lines run as the real
// program.
#include "main/host_options.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/drives.h"
#include "support/host_files.h"
#include "support/process.h"

namespace stelvan {
namespace {

namespace fs = std::filesystem;

TEST(HostOptions, OptionsAndTheCommandTail) {
  HostOptions o;
  std::string error;
  ASSERT_TRUE(parse_host_options(
      {"--mono", "--drive=d:/tmp", "--lpt2=|lp -d office", "--fixed-clock=1992-09-23T10:15:00",
       "--screen-log=s.log", "/n=c:src/prog.bas", "/x"},
      o, error))
      << error;
  EXPECT_TRUE(o.mono);
  ASSERT_EQ(o.drives.size(), 1u);
  EXPECT_EQ(o.drives[0].first, 'D');
  EXPECT_EQ(o.drives[0].second, "/tmp");
  ASSERT_EQ(o.devices.size(), 1u);
  EXPECT_EQ(o.devices[0].first, "lpt2");
  EXPECT_EQ(o.devices[0].second, "|lp -d office");
  ASSERT_TRUE(o.fixed_clock.has_value());
  EXPECT_EQ(o.fixed_clock->minute, 15);
  EXPECT_EQ(o.screen_log, "s.log");
  EXPECT_EQ(o.line_ends, LineEnds::auto_detect);
  EXPECT_TRUE(o.source_files.empty());
  EXPECT_EQ(o.command_tail, "/n=c:src\\prog.bas /x");
}

TEST(HostOptions, FormsOfTheCommandLine) {
  struct Case {
    std::vector<std::string> args;
    std::string lpt1;         // the target of LPT1, "" when not mapped
    const char* source_file;  // nullptr when none
    std::string tail;
    LineEnds line_ends = LineEnds::auto_detect;
    bool help = false;
  };
  const Case cases[] = {
      {{"--lpt1=out.prn"}, "out.prn", nullptr, ""},
      {{"--lpt1", "out.prn"}, "out.prn", nullptr, ""},
      {{"--lpt1", "--mono"}, "--mono", nullptr, ""},  // the next word is the value
      {{"--lpt1=a=b"}, "a=b", nullptr, ""},
      {{"prog.bas"}, "", "prog.bas", ""},
      {{"my prog.bas", "--lpt1", "x"}, "x", "my prog.bas", ""},  // options after the file
      {{"/home/me/prog.bas"}, "", "/home/me/prog.bas", ""},
      {{"-"}, "", "-", ""},
      {{"--", "--help"}, "", "--help", ""},
      {{"--", "-o"}, "", "-o", ""},
      {{"/N=PROG.BAS"}, "", nullptr, "/N=PROG.BAS"},  // not the key /n=: the finder starts
      {{"/n=c:/src/a.bas", "/b"}, "", nullptr, "/n=c:\\src\\a.bas /b"},
      {{"--line-ends=unix"}, "", nullptr, "", LineEnds::unix},
      {{"--line-ends", "dos"}, "", nullptr, "", LineEnds::dos},
      {{"--line-ends=dos", "--line-ends=auto"}, "", nullptr, "", LineEnds::auto_detect},
      {{"-h"}, "", nullptr, "", LineEnds::auto_detect, true},
      {{"--help"}, "", nullptr, "", LineEnds::auto_detect, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(::testing::PrintToString(k.args));
    HostOptions o;
    std::string error;
    ASSERT_TRUE(parse_host_options(k.args, o, error)) << error;
    std::string lpt1;
    for (const auto& [device, target] : o.devices)
      if (device == "lpt1") lpt1 = target;
    EXPECT_EQ(lpt1, k.lpt1);
    ASSERT_EQ(o.source_files.size(), k.source_file != nullptr ? 1u : 0u);
    if (k.source_file != nullptr) {
      EXPECT_EQ(o.source_files[0], k.source_file);
    }
    EXPECT_FALSE(o.batch);
    EXPECT_EQ(o.command_tail, k.tail);
    EXPECT_EQ(o.line_ends, k.line_ends);
    EXPECT_EQ(o.help, k.help);
  }
}

TEST(HostOptions, UsageErrorsSayWhatIsWrong) {
  struct Case {
    std::vector<std::string> args;
    const char* error;
  } cases[] = {
      {{"--colour"}, "stelvan: unknown option '--colour'"},
      {{"--colour=red"}, "stelvan: unknown option '--colour'"},
      {{"-o", "out.prn"}, "stelvan: batch mode needs the files to list"},
      {{"--batch"}, "stelvan: batch mode needs the files to list"},
      {{"-o"}, "stelvan: option '-o' needs a value"},
      {{"--width=0", "a.bas"}, "stelvan: bad value for --width: '0' (want 1 to 256)"},
      {{"--width=257", "a.bas"}, "stelvan: bad value for --width: '257' (want 1 to 256)"},
      {{"--width=8O"}, "stelvan: bad value for --width: '8O' (want 1 to 256)"},
      {{"--length=32768"}, "stelvan: bad value for --length: '32768' (want 1 to 32767)"},
      {{"--length=-5"}, "stelvan: bad value for --length: '-5' (want 1 to 32767)"},
      {{"--lpi=7"}, "stelvan: bad value for --lpi: '7' (want 6 or 8)"},
      {{"--page-format=yes"}, "stelvan: bad value for --page-format: 'yes' (want on or off)"},
      {{"--includes=1"}, "stelvan: option '--includes' takes no value"},
      {{"-hv"}, "stelvan: unknown option '-hv'"},
      {{"--lpt4=x"}, "stelvan: unknown option '--lpt4'"},
      {{"--mono=1"}, "stelvan: option '--mono' takes no value"},
      {{"--help=all"}, "stelvan: option '--help' takes no value"},
      {{"--lpt1"}, "stelvan: option '--lpt1' needs a value"},
      {{"--lpt1="}, "stelvan: option '--lpt1' needs a value"},
      {{"--screen-log"}, "stelvan: option '--screen-log' needs a value"},
      {{"--fixed-clock=yesterday"},
       "stelvan: bad value for --fixed-clock: 'yesterday' (want YYYY-MM-DDTHH:MM:SS)"},
      {{"--drive", "/tmp"}, "stelvan: bad value for --drive: '/tmp' (want X:FOLDER)"},
      {{"--line-ends=mac"}, "stelvan: bad value for --line-ends: 'mac' (want auto, dos or unix)"},
      {{"a.bas", "b.bas"},
       "stelvan: more than one file to list: 'a.bas' and 'b.bas' (several files are listed in "
       "batch mode: --batch or -o)"},
      {{"/n=c:a.bas", "/n=c:b.bas"},
       "stelvan: more than one file to list: 'c:a.bas' and 'c:b.bas' (several files are listed "
       "in batch mode: --batch or -o)"},
      {{"a.bas", "/n=c:b.bas"},
       "stelvan: give the source files either as FILE or as /n=PATH, not both"},
  };
  for (const auto& t : cases) {
    HostOptions o;
    std::string error;
    EXPECT_FALSE(parse_host_options(t.args, o, error)) << t.error;
    EXPECT_EQ(error, t.error);
  }
}

TEST(HostOptions, TheHelpNamesEveryOptionWithinEightyColumns) {
  std::string help = help_text();
  for (const HostOption& o : host_option_table()) {
    std::string name = o.name;
    if (o.value_name != nullptr) name += std::string("=") + o.value_name;
    if (o.help != nullptr) {
      EXPECT_NE(help.find(name), std::string::npos) << name;
    } else {
      EXPECT_NE(help.find(o.name), std::string::npos) << o.name;  // named by another's text
    }
  }
  EXPECT_NE(help.find("  -h, --help "), std::string::npos);
  std::istringstream lines(help);
  for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 80u) << line;
}

class HostCommandLine : public ::testing::Test {
 protected:
  void SetUp() override {
    // A name that fits 8.3: an alias would depend on the other names in /tmp, which
    // tests running at the same time make and remove.
    char pattern[] = "/tmp/svXXXXXX";
    char* made = ::mkdtemp(pattern);
    ASSERT_NE(made, nullptr);
    dir = made;
    fs::create_directories(dir + "/my src");
    std::ofstream(dir + "/my src/a long prog.bas", std::ios::binary) << "10 PRINT \"HELLO\"\r\n";
    std::ofstream(dir + "/outside.bas", std::ios::binary) << "10 END\r\n";
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  // The path of `p` relative to the folder the tests run in.
  static std::string relative(const std::string& p) {
    return fs::relative(p, fs::current_path()).string();
  }
  std::string dir;
};

TEST_F(HostCommandLine, UsageErrorsAndFilesThatCannotBeListed) {
  const std::string try_help = "Try 'stelvan --help' for more information.\n";
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string err;
  };
  const Case cases[] = {
      {{"--nonsense"}, 2, "stelvan: unknown option '--nonsense'\n" + try_help},
      {{"-o", "out.prn"}, 2, "stelvan: batch mode needs the files to list\n" + try_help},
      {{"--width=300", "a.bas"},
       2,
       "stelvan: bad value for --width: '300' (want 1 to 256)\n" + try_help},
      {{"-o", "pdf:", "a.bas"}, 2, "stelvan: -o: nothing after pdf:\n" + try_help},
      {{"--drive=Q:/no/such/folder"}, 2, "stelvan: --drive=Q:/no/such/folder: no such folder\n"},
      {{dir + "/missing.bas"},
       1,
       "stelvan: cannot open '" + dir + "/missing.bas': No such file or directory\n"},
      {{relative(dir + "/missing.bas")},
       1,
       "stelvan: cannot open '" + relative(dir + "/missing.bas") +
           "': No such file or directory\n"},
      {{dir + "/my src"}, 1, "stelvan: cannot open '" + dir + "/my src': Is a directory\n"},
      {{"--drive=C:" + dir + "/my src", dir + "/outside.bas"},
       1,
       "stelvan: cannot open '" + dir + "/outside.bas': not on any drive (see --drive)\n"},
      {{"--drive=C:" + dir + "/my src", "--", "-"},
       1,
       "stelvan: cannot open '-': No such file or directory\n"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(::testing::PrintToString(k.args));
    std::vector<std::string> args = {STELVAN_BINARY};
    args.insert(args.end(), k.args.begin(), k.args.end());
    auto run = test::run_process(args);
    EXPECT_EQ(run.status, k.status);
    EXPECT_EQ(run.err, k.err);
    EXPECT_EQ(run.out, "") << "no screen was shown";
  }
}

TEST_F(HostCommandLine, AHostFileIsListedUnderItsDosPath) {
  // C: is / by default; the folders and the file go by their 8.3 names and aliases.
  Drives whole;
  whole.map('C', "/");
  std::string dos = whole.dos_path_for_host(dir + "/my src/a long prog.bas");
  ASSERT_EQ(dos.substr(0, 7), "C:\\TMP\\");
  const std::string tail = "\\MYSRC~1\\ALONGP~1.BAS";
  ASSERT_EQ(dos.substr(dos.size() - tail.size()), tail);
  for (const std::string& path :
       {dir + "/my src/a long prog.bas", relative(dir + "/my src/a long prog.bas")}) {
    SCOPED_TRACE(path);
    std::string out = dir + "/OUT.PRN";
    auto run = test::run_process(
        {STELVAN_BINARY, "--fixed-clock=1992-09-23T10:15:00", "--lpt1", out, path}, "n\r\r\r");
    EXPECT_EQ(run.status, 0) << run.err;
    // Once the terminal is given back, where the listing went.
    EXPECT_EQ(run.err, "stelvan: the listing went to " + out + " (LPT1)\n");
    std::string listing = test::read_file(out);
    EXPECT_NE(listing.find("LISTING [ " + dos + " ]"), std::string::npos) << listing;
    EXPECT_NE(listing.find("ALONGP~1 BAS        18 "), std::string::npos);
    EXPECT_NE(listing.find("10 PRINT \"HELLO\"\r\n"), std::string::npos);
  }
  // With a drive on the file's own folder, the file is on that drive.
  auto run = test::run_process(
      {STELVAN_BINARY, "--fixed-clock=1992-09-23T10:15:00", "--lpt1=" + dir + "/D.PRN",
       "--drive=D:" + dir + "/my src", dir + "/my src/a long prog.bas"},
      "n\r\r\r");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(test::read_file(dir + "/D.PRN").find("LISTING [ D:\\ALONGP~1.BAS ]"),
            std::string::npos);
}

TEST_F(HostCommandLine, HelpAndVersionFailWhenTheirOutputCannotBeWritten) {
  for (const char* option : {"--help", "-h", "--version"}) {
    SCOPED_TRACE(option);
    auto shown = test::run_process({STELVAN_BINARY, option});
    EXPECT_EQ(shown.status, 0);
    EXPECT_EQ(shown.err, "");
    EXPECT_NE(shown.out.find(std::string(option) == "--version" ? "0.67" : "--lpt1=TARGET"),
              std::string::npos);
    auto full = test::run_process({STELVAN_BINARY, option}, "", "/dev/full");
    EXPECT_EQ(full.status, 1);
    EXPECT_EQ(full.err, "stelvan: write error: No space left on device\n");
  }
}

}  // namespace
}  // namespace stelvan
