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

// A file target named without a form is rendered as its extension says; raw: keeps the
// printer's own stream whatever the name.
TEST(BatchProcess, TheFormFollowsTheTargetsName) {
  BatchFiles f;
  struct Case {
    std::string target;
    std::string file;
    std::string begins;
  } cases[] = {
      {f.at("LIST.PDF"), f.at("LIST.PDF"), "%PDF-"},
      {f.at("list.pdf"), f.at("list.pdf"), "%PDF-"},
      {f.at("LIST.TXT"), f.at("LIST.TXT"), "\n"},  // the same pages as text:, below
      {"raw:" + f.at("RAW.PDF"), f.at("RAW.PDF"), "\x11\r\f\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    auto run = test::run_process(batch_run({"-o", c.target, f.at("A.BAS")}));
    EXPECT_EQ(run.status, 0) << run.err;
    std::string bytes = test::read_file(c.file);
    EXPECT_EQ(bytes.substr(0, c.begins.size()), c.begins);
  }
  auto text = test::run_process(batch_run({"-o", "text:-", f.at("A.BAS")}));
  EXPECT_TRUE(test::without_free_space(text.out) ==
              test::without_free_space(test::read_file(f.at("LIST.TXT"))));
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

// A printer that fails is named with where it writes, and a printer test it did not take
// is not told as sent.
TEST(BatchProcess, APrinterFailureNamesTheTarget) {
  BatchFiles f;
  const std::string missing = f.dir + "/no/such/folder/out.pdf";
  auto run = test::run_process(batch_run({"-o", "pdf:" + missing, f.at("A.BAS")}));
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find(": printer LPT1 (" + missing + "): 76 PATH NOT FOUND\n"),
            std::string::npos)
      << run.err;
  auto full = test::run_process(batch_run({"-o", "/dev/full", f.at("A.BAS")}));
  EXPECT_EQ(full.status, 1);
  EXPECT_NE(full.err.find(": printer LPT1 (/dev/full): 27 OUT OF PAPER"), std::string::npos)
      << full.err;
  EXPECT_NE(full.err.find("stelvan: nothing was listed; the printer test did not go out to the "
                          "device /dev/full (LPT1)\n"),
            std::string::npos)
      << full.err;
}

// A document spooled for a printer command is one job: handed to the command once; when
// the command fails, so does the run, and the last line says the listing was not printed.
TEST(BatchProcess, AFailingSpooledCommandRunsOnceAndTheRunFails) {
  BatchFiles f;
  const std::string command =
      "sh -c 'cat > " + f.dir + "/job.$$; echo no such printer >&2; exit 1'";
  for (const std::string form : {"text:", "pdf:"}) {
    SCOPED_TRACE(form);
    auto run = test::run_process(batch_run({"-q", "-o", form + "|" + command, f.at("A.BAS")}));
    EXPECT_EQ(run.status, 1);
    std::vector<std::string> jobs;
    for (const auto& e : std::filesystem::directory_iterator(f.dir))
      if (e.path().filename().string().rfind("job.", 0) == 0) jobs.push_back(e.path().string());
    ASSERT_EQ(jobs.size(), 1u) << run.err;
    const std::string job = test::read_file(jobs[0]);
    EXPECT_NE(job.find(form == "pdf:" ? "%%EOF" : "END LISTING"), std::string::npos)
        << "the whole document";
    std::filesystem::remove(jobs[0]);
    // A document's bytes are not the listing's: no count of them.
    EXPECT_NE(run.err.find("printer LPT1 (|" + command + "): 57 DEVICE I/O ERROR\n"),
              std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("stelvan: the listing was not printed: the command \"" + command +
                           "\" failed (LPT1, " + (form == "pdf:" ? "PDF" : "text") + ", "),
              std::string::npos)
        << run.err;
    EXPECT_EQ(run.err.find("went to"), std::string::npos) << run.err;
    const size_t said = run.err.find("no such printer\n");
    ASSERT_NE(said, std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("no such printer", said + 1), std::string::npos) << "said once";
  }
}

// A listing of about 200 KB.
std::string long_program() {
  std::string text;
  for (int i = 1; i <= 3000; ++i)
    text += std::to_string(i * 10) + " PRINT \"THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG\"\r\n";
  return text;
}

// A raw printer command that exits before it has read the whole listing, in the middle
// or when the rest would fit in its pipe, and with any status, fails the run: started
// once (batch mode has no retry), the stop line saying how much it took, the last line
// that the listing stopped before its end.
TEST(BatchProcess, APrinterCommandThatExitsEarlyIsStartedOnceAndFailsTheRun) {
  BatchFiles f;
  f.file("LONG.BAS", long_program());
  f.file("SHORT.BAS", long_program().substr(0, 40000));
  struct Case {
    const char* file;
    const char* reads;
    const char* status;
  } cases[] = {
      {"LONG.BAS", "100000", "0"}, {"SHORT.BAS", "30000", "0"}, {"SHORT.BAS", "30000", "2"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " " + c.reads + " " + c.status);
    std::filesystem::remove(f.at("starts"));
    const std::string command = "sh -c 'echo start >> " + f.at("starts") + "; head -c " + c.reads +
                                " >/dev/null; exit " + c.status + "'";
    auto run = test::run_process(batch_run({"-q", "-o", "|" + command, f.at(c.file)}));
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(test::read_file(f.at("starts")), "start\n");
    EXPECT_NE(run.err.find("): 57 DEVICE I/O ERROR; the printer took " + std::string(c.reads) +
                           " bytes\n"),
              std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("stelvan: the listing went to the command \"" + command +
                           "\" (LPT1), stopped before its end\n"),
              std::string::npos)
        << run.err;
  }
}

// Batch mode saves no settings: an installed copy (PREFIX/bin beside share/doc/stelvan)
// makes no configuration folder for them.
TEST(BatchProcess, MakesNoConfigurationFolder) {
  BatchFiles f;
  std::filesystem::create_directories(f.at("prefix/bin"));
  std::filesystem::create_directories(f.at("prefix/share/doc/stelvan"));
  std::filesystem::create_directories(f.at("home"));
  const std::string program = f.at("prefix/bin/stelvan");
  std::filesystem::copy_file(STELVAN_BINARY, program);
  std::filesystem::permissions(program, std::filesystem::perms::owner_all);
  auto run = test::run_process({"env", "-u", "XDG_CONFIG_HOME", "HOME=" + f.at("home"), program,
                                kClock, "-o", f.at("OUT.PRN"), f.at("A.BAS")});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_FALSE(std::filesystem::exists(f.at("home/.config"))) << "a folder was made";
  EXPECT_NE(test::read_file(f.at("OUT.PRN")).find("END LISTING"), std::string::npos);
}

// Host names on standard error show their control bytes as code page 437 glyphs (ESC as
// U+2190), as DOS names do: a name cannot drive the terminal.
TEST(BatchProcess, ControlBytesInHostNamesAreShownMasked) {
  BatchFiles f;
  struct Case {
    std::vector<std::string> args;
    std::string said;
  } cases[] = {
      {{"-o", f.at("OUT.PRN"), f.at("no\x1b[2J.bas")}, "no\xe2\x86\x90[2J.bas'"},
      {{"--drive=D:" + f.at("gone\x1b]0;x\x07"), "-o", f.at("OUT.PRN"), f.at("A.BAS")},
       "gone\xe2\x86\x90]0;x\xe2\x80\xa2: no such folder"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {STELVAN_BINARY, kClock};
    args.insert(args.end(), c.args.begin(), c.args.end());
    auto run = test::run_process(args);
    EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find('\x1b'), std::string::npos) << run.err;
  }
}

}  // namespace
}  // namespace stelvan
