// Whole command lines run as the real program: usage errors, files that cannot be
// listed, a host file listed under its DOS path, and the help and version output.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "main/host_options.h"
#include "platform/drives.h"
#include "support/host_files.h"
#include "support/process.h"

namespace stelvan {
namespace {

namespace fs = std::filesystem;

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
      {{"--screen-log=" + dir + "/no/such/screen.log"},
       2,
       "stelvan: --screen-log=" + dir + "/no/such/screen.log: No such file or directory\n" +
           try_help},
      {{"--lpt1=|lp -d 'two\nlines'"},
       2,
       "stelvan: --lpt1: a line break in the target\n" + try_help},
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
       2,
       "stelvan: '-' (standard input) is listed in batch mode only (--batch or -o)\n" + try_help},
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
        {STELVAN_BINARY, "--fixed-clock=1992-09-23T10:15:00", "--lpt1", out, path}, "n\r\r\r", "",
        true);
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
      "n\r\r\r", "", true);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(test::read_file(dir + "/D.PRN").find("LISTING [ D:\\ALONGP~1.BAS ]"),
            std::string::npos);
}

// A source saved in an interpreter's binary form and listed as it stands (a tokenized
// one with --tokenized=bytes): one line after the run names it and tells how to save it
// as text.
TEST_F(HostCommandLine, ASourceListedInItsBinaryFormGetsANoteOnHowToSaveItAsText) {
  struct Case {
    char mark;
    const char* note;
  } cases[] = {
      {'\xFF',
       "looks like a tokenized GW-BASIC or BASICA file; load it in the interpreter and save "
       "it as text with SAVE \"NAME\",A\n"},
      {'\xFE',
       "looks like a protected GW-BASIC or BASICA file, which the interpreter does not save "
       "as text; list an unprotected copy saved with SAVE \"NAME\",A\n"},
      {'\xFC',
       "looks like a QuickBASIC file in its fast-load format; save it as text with Save As, "
       "format Text, in QuickBASIC\n"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.note);
    std::string source = dir + "/TOKENS.BAS";
    std::ofstream(source, std::ios::binary)
        << k.mark << std::string("\x1e\x12\x0a\x00\x91 \"HI\"\x00\x00\x00\x1a", 14);
    std::string out = dir + "/OUT.PRN";
    auto run = test::run_process({STELVAN_BINARY, "--fixed-clock=1992-09-23T10:15:00",
                                  "--tokenized=bytes", "--drive=D:" + dir, "--lpt1", out, source},
                                 "n\r\r\r", "", true);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "stelvan: the listing went to " + out +
                           " (LPT1)\nstelvan: the source file D:\\TOKENS.BAS " + k.note);
    EXPECT_NE(test::read_file(out).find("END LISTING [ "), std::string::npos);
  }
}

TEST_F(HostCommandLine, HelpAndVersionFailWhenTheirOutputCannotBeWritten) {
  for (const char* option : {"--help", "-h", "--version"}) {
    SCOPED_TRACE(option);
    auto shown = test::run_process({STELVAN_BINARY, option});
    EXPECT_EQ(shown.status, 0);
    EXPECT_EQ(shown.err, "");
    if (std::string(option) == "--version") {
      EXPECT_EQ(shown.out, version_text());
      EXPECT_NE(shown.out.find("Stelvan Full Lister 0.67\n"), std::string::npos);
    } else {
      EXPECT_NE(shown.out.find("--lpt1=TARGET"), std::string::npos);
    }
    auto full = test::run_process({STELVAN_BINARY, option}, "", "/dev/full");
    EXPECT_EQ(full.status, 1);
    EXPECT_EQ(full.err, "stelvan: write error: No space left on device\n");
  }
}

}  // namespace
}  // namespace stelvan
