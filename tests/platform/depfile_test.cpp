// The make rule of a listing: names escaped as make reads them, prerequisites relative
// to the current folder, and the file replaced whole.
#include "platform/depfile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "support/host_files.h"

namespace stelvan {
namespace {

TEST(Depfile, NamesAreEscapedAsMakeReadsThem) {
  struct Case {
    const char* name;
    const char* escaped;
  } cases[] = {
      {"prog.pdf", "prog.pdf"},
      {"my prog.pdf", "my\\ prog.pdf"},
      {"tab\there", "tab\\\there"},
      {"no#1.bas", "no\\#1.bas"},
      {"$HOME.bas", "$$HOME.bas"},
      {"c:prog.bas", "c\\:prog.bas"},
      {"a\\b.bas", "a\\b.bas"},        // a backslash before an ordinary byte stands
      {"a\\ b.bas", "a\\\\\\ b.bas"},  // before a blank it is doubled, the blank escaped
      {"end\\", "end\\\\"},            // at the end it would join the next name
      {"two\nlines", ""},              // make cannot read a line end in a name
  };
  for (const Case& t : cases) EXPECT_EQ(make_escaped(t.name), t.escaped) << t.name;
}

TEST(Depfile, TheRuleNamesTheFilesUnderTheFolderRelatively) {
  EXPECT_EQ(make_rule("out/prog.pdf",
                      {"/home/me/src/prog.bas", "/home/me/src/inc/io.inc", "/usr/share/x.inc"},
                      "/home/me/src"),
            "out/prog.pdf: prog.bas inc/io.inc /usr/share/x.inc\n");
  EXPECT_EQ(make_rule("prog.pdf", {"/home/me/src/a\nb.bas"}, "/home/me/src"), "");
}

TEST(Depfile, TheFileIsReplacedWholeWithTheUsualPermissions) {
  test::TempFolder dir;
  const std::string path = dir.at("prog.pdf.d");
  dir.file("prog.pdf.d", "old rule\n");
  EXPECT_EQ(write_file_replacing(path, "prog.pdf: prog.bas\n"), "");
  EXPECT_EQ(test::read_file(path), "prog.pdf: prog.bas\n");
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  mode_t mask = ::umask(0);
  ::umask(mask);
  EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);
  // Nothing else is left beside it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
  // A folder that is not there: the failure is told, nothing is made.
  EXPECT_NE(write_file_replacing(dir.at("none/prog.pdf.d"), "x\n"), "");
}

}  // namespace
}  // namespace stelvan
