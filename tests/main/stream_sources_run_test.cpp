// Sources from streams, as scripts give them: standard input as "-", /dev/stdin, a
// process substitution and a FIFO are listed as the file itself is (their names and
// dates aside); a stream that does not end stays in the user's hands, and a copy that
// cannot be made is a failure of that file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>

#include "support/host_files.h"
#include "support/process.h"

namespace stelvan {
namespace {

// A folder whose name fits 8.3, so that its DOS name does not depend on the others in /tmp.
struct StreamFiles {
  std::string dir;
  StreamFiles() {
    char pattern[] = "/tmp/ssXXXXXX";
    if (::mkdtemp(pattern) != nullptr) dir = pattern;
    std::string program;
    for (int n = 10; n <= 900; n += 10)
      program += std::to_string(n) + " PRINT \"LINE " + std::to_string(n) + "\"\t' a remark\n";
    std::ofstream(dir + "/A.BAS", std::ios::binary) << program;
  }
  ~StreamFiles() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  StreamFiles(const StreamFiles&) = delete;
  StreamFiles& operator=(const StreamFiles&) = delete;
  std::string dos_dir() const {
    std::string d = dir;
    for (char& ch : d) ch = ch == '/' ? '\\' : static_cast<char>(std::toupper(ch));
    return "C:" + d;
  }
};

// A shell command line in the folder, with the program as $S and the layout, clock
// and free space fixed.
test::ProcessResult in_shell(const StreamFiles& f, const std::string& script) {
  return test::run_process(
      {"env", "TZ=UTC", "SOURCE_DATE_EPOCH=700000000", "bash", "-c",
       "cd \"$1\" && S=\"$2 --width=80 --length=66 --lpi=6 --page-format=on --free-space=0\" && " +
           script,
       "bash", f.dir, STELVAN_BINARY});
}

// The listing with the name it is listed under, its folder and its directory entry's
// line left out.
std::string without_name(std::string listing, const std::string& name) {
  for (size_t at; (at = listing.find(name)) != std::string::npos;)
    listing.replace(at, name.size(), "NAME");
  listing = std::regex_replace(listing, std::regex(" Directory of  [^\r]*"), " Directory of");
  return std::regex_replace(
      listing, std::regex("\n[^\r\n]* \\d\\d-\\d\\d-\\d\\d +\\d+:\\d\\d[ap]\r"), "\nENTRY\r");
}

TEST(StreamSources, AreListedAsTheFileItselfIs) {
  StreamFiles f;
  auto file = in_shell(f, "$S -q -o A.PRN A.BAS");
  ASSERT_EQ(file.status, 0) << file.err;
  const std::string expected =
      without_name(test::read_file(f.dir + "/A.PRN"), f.dos_dir() + "\\A.BAS");
  struct Case {
    const char* name;
    std::string script;
    std::string listed_as;  // its DOS path up to its end, or up to a number for <(...)
  } cases[] = {
      {"standard input", "gzip -c A.BAS | gunzip -c | $S -q -o OUT.PRN -", f.dos_dir() + "\\STDIN"},
      {"standard input after --", "$S -q -o OUT.PRN -- - < A.BAS", f.dos_dir() + "\\STDIN"},
      {"/dev/stdin", "cat A.BAS | $S -q -o OUT.PRN /dev/stdin", "C:\\DEV\\STDIN"},
      {"a process substitution", "$S -q -o OUT.PRN <(cat A.BAS)", "C:\\DEV\\FD\\"},
      {"a FIFO", "mkfifo F && { cat A.BAS > F & } && $S -q -o OUT.PRN F", f.dos_dir() + "\\F"},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.name);
    std::filesystem::remove(f.dir + "/OUT.PRN");
    std::filesystem::remove(f.dir + "/F");
    auto run = in_shell(f, t.script);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    std::string listing = test::read_file(f.dir + "/OUT.PRN");
    size_t at = listing.find("LISTING [ " + t.listed_as);
    ASSERT_NE(at, std::string::npos) << listing.substr(0, 2000);
    std::string name = listing.substr(at + 10, listing.find(' ', at + 10) - at - 10);
    EXPECT_TRUE(without_name(listing, name) == expected);
    // The directory entry: the stream's name, the size of what it gave, the run's clock.
    std::string entry = name.substr(name.rfind('\\') + 1);
    std::string size = std::to_string(std::filesystem::file_size(f.dir + "/A.BAS"));
    entry.resize(12, ' ');
    entry += std::string(10 - size.size(), ' ') + size;
    EXPECT_NE(listing.find(entry + " 03-07-92   8:26p\r\n"), std::string::npos) << entry;
  }
}

TEST(StreamSources, AStreamThatDoesNotEndIsLeftToTheStopSignals) {
  StreamFiles f;
  struct Case {
    const char* name;
    std::string source;  // made by the shell before the program starts
    std::string file;
    std::string signal;
    std::string line;
  } cases[] = {
      // The FIFO is held open for writing, so its end never comes.
      {"a FIFO that never ends", "mkfifo F && exec 3<>F", "F", "TERM",
       "stelvan: cannot open 'F': stopped before its end\n"},
      {"a FIFO that no program writes", "mkfifo F", "F", "HUP",
       "stelvan: cannot open 'F': stopped before its end\n"},
      {"standard input", "mkfifo F && exec 3<>F", "- <F", "TERM",
       "stelvan: cannot read standard input: stopped before its end\n"},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.name);
    std::filesystem::remove(f.dir + "/F");
    auto run =
        in_shell(f, t.source + " && { $S -o OUT.PRN " + t.file + " & } && sleep 0.3 && kill -" +
                        t.signal + " $! && wait $!; echo \"status $?\"");
    EXPECT_EQ(run.out, "status 130\n");
    EXPECT_EQ(run.err, t.line);
    EXPECT_FALSE(std::filesystem::exists(f.dir + "/OUT.PRN"));
  }
}

TEST(StreamSources, ACopyThatCannotBeMadeIsAFailureOfThatFile) {
  StreamFiles f;
  struct Case {
    const char* name;
    std::string script;
    std::string line;
  } cases[] = {
      {"no temporary folder", "TMPDIR=/nonexistent $S -o /dev/null - A.BAS < A.BAS",
       "stelvan: cannot read standard input: cannot make a temporary file in /nonexistent: No "
       "such file or directory\n"},
      // The temporary folder takes no more than 2 KiB, as a full one takes none.
      {"a full temporary folder", "trap '' XFSZ; ulimit -f 2; $S -o /dev/null - A.BAS < A.BAS",
       "stelvan: cannot read standard input: cannot copy it to a temporary file in /tmp: File "
       "too large\n"},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.name);
    auto run = in_shell(f, t.script);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, t.line +
                           "stelvan: the listing went to the device /dev/null (LPT1), 1 of 2 "
                           "listings complete\n");
  }
}

}  // namespace
}  // namespace stelvan
