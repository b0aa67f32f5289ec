// Batch mode as a script runs it: the real program with TERM=dumb, with standard input
// closed or empty, with the listing on standard output, and no progress line without a
// terminal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "support/host_files.h"
#include "support/machine.h"
#include "support/process.h"

namespace stelvan {
namespace {

const std::string kClock = "--fixed-clock=1992-09-23T10:15:00";
// The settings file beside the program is shared with the other tests that run it: the
// layout is given in full.
const std::vector<std::string> kLayout = {"--width=80", "--length=66", "--lpi=6",
                                          "--page-format=on"};

std::vector<std::string> batch_run(std::vector<std::string> args) {
  std::vector<std::string> all = {STELVAN_BINARY, kClock};
  all.insert(all.end(), kLayout.begin(), kLayout.end());
  all.insert(all.end(), args.begin(), args.end());
  return all;
}

// A folder whose name fits 8.3: an alias would depend on the other names in /tmp, which
// tests running at the same time make and remove.
struct BatchFiles {
  std::string dir;
  BatchFiles() {
    char pattern[] = "/tmp/sbXXXXXX";
    if (::mkdtemp(pattern) != nullptr) dir = pattern;
    file("A.BAS", "10 PRINT \"A\"\r\n20 END\r\n");
    file("B.BAS", "10 PRINT \"B\"\r\n");
  }
  ~BatchFiles() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  BatchFiles(const BatchFiles&) = delete;
  BatchFiles& operator=(const BatchFiles&) = delete;
  void file(const std::string& name, const std::string& bytes) const {
    std::ofstream(at(name), std::ios::binary) << bytes;
  }
  std::string at(const std::string& name) const { return dir + "/" + name; }
};

TEST(BatchProcess, ListsWithoutATerminalWhateverStandardInputIs) {
  BatchFiles f;
  // A dumb terminal type, and standard input empty, closed, or holding keys that a run
  // with screens would take: none of it matters.
  const std::vector<std::string> closed_input = {"sh", "-c", "exec 0<&-; exec \"$@\"", "sh"};
  struct Case {
    const char* name;
    std::vector<std::string> before;
    std::string input;
  } cases[] = {
      {"TERM=dumb, empty input", {"env", "TERM=dumb"}, ""},
      {"input closed", closed_input, ""},
      {"keys on the input", {"env", "TERM=dumb"}, "y\r\r\r"},
  };
  std::string first;
  for (const Case& t : cases) {
    SCOPED_TRACE(t.name);
    std::vector<std::string> args = t.before;
    for (const std::string& a :
         {std::string(STELVAN_BINARY), kClock, std::string("--width=80"),
          std::string("--page-format=on"), std::string("-o"), f.at("OUT.PRN"), f.at("A.BAS")})
      args.push_back(a);
    auto run = test::run_process(args, t.input);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "stelvan: the listing went to " + f.at("OUT.PRN") + " (LPT1)\n");
    EXPECT_EQ(run.out, "");
    std::string listing = test::without_free_space(test::read_file(f.at("OUT.PRN")));
    EXPECT_EQ(listing.substr(0, 5), "\x11\r\f\r\n");
    EXPECT_NE(listing.find("10 PRINT \"A\"\r\n20 END\r\n"), std::string::npos);
    if (first.empty()) first = listing;
    EXPECT_TRUE(listing == first);
  }
}

TEST(BatchProcess, SeveralFilesOnStandardOutput) {
  BatchFiles f;
  auto to_file =
      test::run_process(batch_run({"-o", "text:" + f.at("ALL.TXT"), f.at("A.BAS"), f.at("B.BAS")}));
  ASSERT_EQ(to_file.status, 0) << to_file.err;
  for (const std::string& target : {std::string("-"), std::string("text:-")}) {
    SCOPED_TRACE(target);
    auto run =
        test::run_process(batch_run({"-q", "--output=" + target, f.at("A.BAS"), f.at("B.BAS")}));
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "") << "-q: nothing on standard error after a complete listing";
    EXPECT_LT(run.out.find("END LISTING [ C:"), run.out.find("10 PRINT \"B\""));
    if (target == "text:-") {
      EXPECT_TRUE(test::without_free_space(run.out) ==
                  test::without_free_space(test::read_file(f.at("ALL.TXT"))));
    }
  }
}

TEST(BatchProcess, FailuresAreOneLineEachAndTheStatusSaysSo) {
  BatchFiles f;
  f.file("EMPTY.BAS", "");
  // -q leaves nothing out of a run that fails.
  for (const char* quiet : {"--batch", "-q"}) {
    SCOPED_TRACE(quiet);
    auto run =
        test::run_process({STELVAN_BINARY, kClock, quiet, "-o", f.at("OUT.PRN"), f.at("A.BAS"),
                           f.at("missing.bas"), f.at("EMPTY.BAS"), f.at("B.BAS")});
    EXPECT_EQ(run.status, 1);
    std::string dos = run.err.substr(run.err.find("stelvan: C:"));
    EXPECT_EQ(run.err, "stelvan: cannot open '" + f.at("missing.bas") +
                           "': No such file or directory\n" + dos.substr(0, dos.find('\n') + 1) +
                           "stelvan: the listing went to " + f.at("OUT.PRN") +
                           " (LPT1), 2 of 4 listings complete\n");
    EXPECT_NE(dos.find("\\EMPTY.BAS: 62 INPUT PAST END\n"), std::string::npos) << dos;
    EXPECT_NE(test::read_file(f.at("OUT.PRN")).find("10 PRINT \"B\""), std::string::npos);
  }
  // No file that can be opened: nothing is listed.
  auto none = test::run_process({STELVAN_BINARY, "-o", f.at("NONE.PRN"), f.at("missing.bas")});
  EXPECT_EQ(none.status, 1);
  EXPECT_EQ(none.err,
            "stelvan: cannot open '" + f.at("missing.bas") + "': No such file or directory\n");
}

}  // namespace
}  // namespace stelvan
