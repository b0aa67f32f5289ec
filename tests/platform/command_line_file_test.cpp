// A source file named by its host path: the DOS path it is listed under, and the
// reasons a file cannot be listed.
#include "platform/command_line_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "support/host_files.h"

namespace stelvan {
namespace {

namespace fs = std::filesystem;

class CommandLineFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(tmp.path().empty());
    root = tmp.path();
    tmp.folder("my folder");
    for (const char* name : {"src/PROG.BAS", "src/deep/x.bas", "my folder/a long name.bas",
                             "src/gr\xc3\xbc\xc3\x9f"
                             "e.bas",
                             ".hidden place/h.bas"})
      tmp.file(name, "10 END\r\n");
    fs::create_directory_symlink(tmp.at("src/deep"), tmp.at("link"));
    ::mkfifo(tmp.at("src/pipe").c_str(), 0600);
    drives.map('C', root);
  }
  test::TempFolder tmp;
  std::string root;
  Drives drives;
};

TEST_F(CommandLineFileTest, NamesTheFileByItsDosPath) {
  struct Case {
    const char* path;
    const char* base;  // the start folder, under root
    const char* dos;
  };
  const Case cases[] = {
      {"PROG.BAS", "/src", "C:\\SRC\\PROG.BAS"},
      {"src/deep/x.bas", "", "C:\\SRC\\DEEP\\X.BAS"},
      {"./deep/../PROG.BAS", "/src", "C:\\SRC\\PROG.BAS"},
      {"my folder/a long name.bas", "", "C:\\MYFOLD~1\\ALONGN~1.BAS"},
      {"gr\xc3\xbc\xc3\x9f"
       "e.bas",
       "/src",
       "C:\\SRC\\GR\x9A\xE1"
       "E.BAS"},
      // ".." after a symbolic link goes where the host goes: up from the link's target.
      {"link/../PROG.BAS", "", "C:\\SRC\\PROG.BAS"},
      {"link/x.bas", "", "C:\\SRC\\DEEP\\X.BAS"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.path);
    CommandLineFile f = command_line_file(drives, k.path, root + k.base);
    EXPECT_EQ(f.dos_path, k.dos) << f.problem;
    EXPECT_EQ(f.problem, "");
    // An absolute path gives the same name, whatever the start folder.
    CommandLineFile absolute = command_line_file(drives, root + k.base + "/" + k.path, "/");
    EXPECT_EQ(absolute.dos_path, k.dos);
  }
}

TEST_F(CommandLineFileTest, SaysWhyAFileCannotBeListed) {
  struct Case {
    std::string path;
    const char* problem;
  };
  const Case cases[] = {
      {"src/nosuch.bas", "No such file or directory"},
      {"src/prog.bas", "No such file or directory"},  // host names keep their case
      {"nowhere/x.bas", "No such file or directory"},
      {"", "No such file or directory"},
      {"src", "Is a directory"},
      {"src/PROG.BAS/", "Not a directory"},
      {"src/pipe", "not a regular file"},
      {".hidden place/h.bas", "no DOS name leads to it"},  // a blank in the folder's name
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.path);
    CommandLineFile f = command_line_file(drives, k.path, root);
    EXPECT_EQ(f.dos_path, "");
    EXPECT_EQ(f.problem, k.problem);
  }
  Drives elsewhere;
  elsewhere.map('C', root + "/my folder");
  EXPECT_EQ(command_line_file(elsewhere, "src/PROG.BAS", root).problem,
            "not on any drive (see --drive)");
}

TEST_F(CommandLineFileTest, AnUnreadableFileIsRefused) {
  if (::geteuid() == 0) GTEST_SKIP() << "root reads every file";
  ::chmod((root + "/src/PROG.BAS").c_str(), 0);
  EXPECT_EQ(command_line_file(drives, "src/PROG.BAS", root).problem, "Permission denied");
}

}  // namespace
}  // namespace stelvan
