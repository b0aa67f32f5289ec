// Every real BASIC program of the shared corpus is listed completely: each of its lines,
// read by the reading rules (line ends told for each file, as by default; a tokenized
// program's as its reader gives them) and prepared by a plain reference, appears in the
// listing in order.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "support/machine.h"
#include "support/source_text.h"
#include "text/tokenized_program.h"

namespace stelvan {
namespace {

TEST(CorpusListing, EveryLineOfEveryFileIsPrintedInOrder) {
  std::string corpus = test::corpus_folder();
  if (corpus.empty()) GTEST_SKIP() << "no corpus beside the project";
  int files = 0;
  for (auto& entry : std::filesystem::recursive_directory_iterator(corpus)) {
    if (!entry.is_regular_file() || entry.path().filename() == "SOURCES.md") continue;
    const std::string bytes = test::read_file(entry.path().string());
    std::string ext = entry.path().extension().string();
    for (char& ch : ext) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    test::TestMachine m;
    m.write_file("SRC" + ext, bytes);
    m.write_settings("lpt1:", 66, 96, true);
    m.set_keys("n\r\r\r\r");
    int status = m.run("/n=c:\\SRC" + ext);
    // A tokenized program is listed as the text its reader gives, read the DOS way.
    TokenizedProgram program = read_tokenized_program(
        std::string_view(bytes).substr(0, std::min(bytes.size(), kTokenizedProgramMost + 1)));
    std::vector<std::string> expected = program.form == TokenizedProgram::Form::program
                                            ? test::source_lines(program.text, LineEnds::dos)
                                            : test::source_lines(bytes, LineEnds::auto_detect);
    if (expected.empty()) {
      EXPECT_EQ(status, 1) << entry.path();  // an empty file: input past end
      continue;
    }
    ASSERT_EQ(status, 0) << entry.path();
    ++files;
    // The listing's lines, from the first listing page on.
    const std::string& out = *m.printer;
    size_t start = out.find("\f\r\n", out.find(" bytes free"));
    ASSERT_NE(start, std::string::npos);
    std::vector<std::string> printed;
    for (size_t p = start; p < out.size();) {
      size_t q = out.find("\r\n", p);
      if (q == std::string::npos) break;
      printed.push_back(out.substr(p, q - p));
      p = q + 2;
    }
    size_t at = 0;
    for (const std::string& line : expected) {
      std::string want = test::reference_prepare(line, "\f", ext == ".BAT");
      bool whole = want.size() <= 96;
      std::string head = whole ? want : want.substr(0, 80);
      while (at < printed.size() &&
             !(whole ? printed[at] == want
                     : printed[at].size() == 96 && printed[at].compare(0, 80, head) == 0 &&
                           printed[at].back() == '|'))
        ++at;
      ASSERT_LT(at, printed.size()) << entry.path() << ": line not printed: " << want;
      ++at;
    }
  }
  EXPECT_GT(files, 50);
}

// A program of the corpus whose include lines pad their names as a directory entry does,
// listed from the root of the drive with its include files: each is found beside it and
// listed in full, its banner naming it as written, and the listing ends.
TEST(CorpusListing, AProgramWithPaddedIncludeNamesIsListedWithItsIncludeFiles) {
  std::string corpus = test::corpus_folder();
  if (corpus.empty()) GTEST_SKIP() << "no corpus beside the project";
  const std::filesystem::path folder = std::filesystem::path(corpus) / "PowerBasic-sources/INC";
  if (!std::filesystem::exists(folder / "PBEINPUT.BAS")) GTEST_SKIP() << "PBEINPUT.BAS missing";
  test::TestMachine m;
  for (auto& entry : std::filesystem::directory_iterator(folder))
    m.write_file("INC/" + entry.path().filename().string(), test::read_file(entry.path().string()));
  m.write_settings("lpt1:", 66, 96, true);
  m.set_keys("y\r\r\r\r");
  ASSERT_EQ(m.run("/n=c:\\INC\\PBEINPUT.BAS"), 0) << m.row(5);
  const std::string& out = *m.printer;
  size_t at = 0;
  const std::pair<const char*, const char*> includes[] = {{"PBSCR   .INC", "PBSCR.INC"},
                                                          {"PBKBD   .INC", "PBKBD.INC"},
                                                          {"PBEINERR.INC", "PBEINERR.INC"},
                                                          {"PBEINMAT.INC", "PBEINMAT.INC"},
                                                          {"PBEINMAS.INC", "PBEINMAS.INC"}};
  for (const auto& [written, file] : includes) {
    at = out.find(std::string("LISTING [ ") + written + " ]", at);
    ASSERT_NE(at, std::string::npos) << written;
    std::vector<std::string> lines =
        test::source_lines(test::read_file((folder / file).string()), LineEnds::auto_detect);
    ASSERT_FALSE(lines.empty()) << file;
    at = out.find(test::reference_prepare(lines.back(), "\f", false), at);
    ASSERT_NE(at, std::string::npos) << file << ": its last line is not listed";
    at = out.find("RETURNING TO [ c:\\INC\\PBEINPUT.BAS ]", at);
    ASSERT_NE(at, std::string::npos) << written;
  }
  EXPECT_NE(out.find("END LISTING [ c:\\INC\\PBEINPUT.BAS ]", at), std::string::npos);
}

}  // namespace
}  // namespace stelvan
