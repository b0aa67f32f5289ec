// Tests of the DOS drives over host folders: path resolution, aliases, current
// directories and the masked directory search.
#include "platform/drives.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <set>

#include "support/host_files.h"

namespace stelvan {
namespace {

using test::TempFolder;

std::vector<std::string> names_of(const std::vector<DirEntry>& entries) {
  std::vector<std::string> names;
  for (const auto& e : entries) names.push_back(e.dos_name);
  return names;
}

class DrivesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(tmp.path().empty());
    tmp.file("prog.bas", "10 PRINT");
    tmp.file("readme.txt");
    tmp.file("README.TXT");
    tmp.folder("Sub/deep");
    tmp.file("Sub/inner.bas");
    tmp.file("Sub/deep/x.bas");
    drives.map('C', tmp.path());
    ASSERT_EQ(drives.set_current_directory('C', "\\sub"), 0);
  }
  TempFolder tmp;
  Drives drives;
};

TEST_F(DrivesTest, ResolvesDosPathsToHostEntries) {
  struct Case {
    const char* dos;
    int error;
    const char* host;  // relative to the drive's folder; "" for the folder itself
  };
  const Case cases[] = {
      {"c:\\PROG.BAS", 0, "prog.bas"},
      {"C:\\sub\\INNER.BAS", 0, "Sub/inner.bas"},
      {"c:inner.bas", 0, "Sub/inner.bas"},  // drive-relative: the drive's current directory
      {"inner.bas", 0, "Sub/inner.bas"},
      {"\\prog.bas", 0, "prog.bas"},
      {"..\\prog.bas", 0, "prog.bas"},
      {"c:\\..\\..\\prog.bas", 0, "prog.bas"},  // ".." stays at the drive's root
      {"/sub/deep/./X.BAS", 0, "Sub/deep/x.bas"},
      {"c:\\SUB\\DEEP\\..\\inner.bas", 0, "Sub/inner.bas"},
      {"c:\\readme.txt", 0, "readme.txt"},  // an exact match is preferred
      {"c:\\README.TXT", 0, "README.TXT"},
      {"c:\\ReadMe.Txt", 0, "README.TXT"},
      // Blanks that end a name's base part or its extension are padding, as in a
      // directory entry, in folder names too; blanks inside a name are not.
      {"c:\\PROG    .BAS", 0, "prog.bas"},
      {"c:\\prog.bas  ", 0, "prog.bas"},
      {"c:\\sub \\inner   .bas   ", 0, "Sub/inner.bas"},
      {"c:\\pr og.bas", 53, nullptr},
      {"c:\\   ", 64, nullptr},
      {"c:\\", 0, ""},
      {"d:\\prog.bas", 71, nullptr},
      {"1:prog.bas", 71, nullptr},
      {"c:\\nosuch\\x.bas", 76, nullptr},
      {"c:\\prog.bas\\x.bas", 76, nullptr},
      {"c:\\nosuch.bas", 53, nullptr},
      {"c:\\*.bas", 64, nullptr},
      {"c:\\p?og.bas", 64, nullptr},
      {"", 64, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dos);
    auto r = drives.resolve_existing(c.dos);
    EXPECT_EQ(r.error, c.error);
    if (c.host != nullptr) {
      EXPECT_EQ(r.host_path, *c.host ? tmp.at(c.host) : tmp.path());
    }
  }
}

TEST_F(DrivesTest, ResolvesNewFilesInExistingFolders) {
  struct Case {
    const char* dos;
    int error;
    const char* host;
  };
  const Case cases[] = {
      {"c:\\NEW.TXT", 0, "NEW.TXT"},
      {"c:\\Prog.Bas", 0, "prog.bas"},  // an existing entry is reused
      {"c:\\Prog  .Bas", 0, "prog.bas"},
      {"c:\\NEWER   .TXT ", 0, "NEWER.TXT"},
      {"deep\\out.lst", 0, "Sub/deep/out.lst"},
      {"c:\\nosuch\\new.txt", 76, nullptr},
      {"c:\\SUB", 75, nullptr},
      {"c:\\sub\\..", 75, nullptr},
      {"c:\\", 64, nullptr},
      {"c:", 64, nullptr},
      {"c:\\*.txt", 64, nullptr},
      {"q:\\x.txt", 71, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dos);
    auto r = drives.resolve_new(c.dos);
    EXPECT_EQ(r.error, c.error);
    if (c.host != nullptr) {
      EXPECT_EQ(r.host_path, tmp.at(c.host));
    }
  }
}

TEST_F(DrivesTest, KeepsDrivesAndTheirCurrentDirectories) {
  EXPECT_EQ(drives.current_drive(), 'C');
  EXPECT_EQ(drives.current_directory('c'), "\\SUB");
  EXPECT_EQ(drives.current_directory_text(), "C:\\SUB");
  EXPECT_EQ(drives.set_current_directory('C', "deep"), 0);  // relative to \SUB
  EXPECT_EQ(drives.current_directory('C'), "\\SUB\\DEEP");
  EXPECT_EQ(drives.set_current_directory('C', "..\\..\\.."), 0);
  EXPECT_EQ(drives.current_directory('C'), "\\");
  EXPECT_EQ(drives.set_current_directory('C', "\\nosuch"), 76);
  EXPECT_EQ(drives.set_current_directory('C', "\\prog.bas"), 76);
  EXPECT_EQ(drives.current_directory('C'), "\\");

  EXPECT_EQ(drives.set_current_drive('D'), 5);
  EXPECT_EQ(drives.set_current_drive('1'), 5);
  drives.map('d', tmp.at("Sub"));
  EXPECT_TRUE(drives.is_mapped('D'));
  EXPECT_EQ(drives.host_folder('d'), tmp.at("Sub"));
  EXPECT_EQ(drives.set_current_drive('d'), 0);
  EXPECT_EQ(drives.current_drive(), 'D');
  EXPECT_EQ(drives.set_current_directory('D', "DEEP"), 0);
  EXPECT_EQ(drives.current_directory_text(), "D:\\DEEP");
  EXPECT_EQ(drives.current_directory('C'), "\\");  // each drive keeps its own
  EXPECT_EQ(drives.resolve_existing("x.bas").host_path, tmp.at("Sub/deep/x.bas"));
  EXPECT_EQ(drives.resolve_existing("c:prog.bas").host_path, tmp.at("prog.bas"));
}

TEST(DrivesAliasTest, ShowsNamesThatDoNotFitByUniqueAliases) {
  TempFolder tmp;
  ASSERT_FALSE(tmp.path().empty());
  for (const char* name : {"longnamefile.bas", "longnamefile2.bas", "my file.txt", "a.b.c",
                           "x+y.bas", "r\xc3\xa9sum\xc3\xa9.doc", "readme", "README.TXT",
                           "readme.txt", "Readme.txt", "NOTE.", ".hidden"})
    tmp.file(name);
  Drives drives;
  drives.map('C', tmp.path());
  std::vector<DirEntry> found;
  ASSERT_EQ(drives.search("C:\\", found), 0);
  std::map<std::string, std::string> shown;
  for (const auto& e : found) shown[e.host_name] = e.dos_name;
  EXPECT_EQ(shown.size(), 11u);  // .hidden is not listed
  EXPECT_EQ(shown["longnamefile.bas"], "LONGNA~1.BAS");
  EXPECT_EQ(shown["longnamefile2.bas"], "LONGNA~2.BAS");
  EXPECT_EQ(shown["my file.txt"], "MYFILE~1.TXT");
  EXPECT_EQ(shown["a.b.c"], "AB~1.C");
  EXPECT_EQ(shown["x+y.bas"], "XY~1.BAS");
  EXPECT_EQ(shown["r\xc3\xa9sum\xc3\xa9.doc"], "R\x90SUM\x90.DOC");  // code page 437 letters
  EXPECT_EQ(shown["readme"], "README");
  // Names that differ only in case: the upper-case one keeps the plain name.
  EXPECT_EQ(shown["README.TXT"], "README.TXT");
  EXPECT_EQ(shown["Readme.txt"], "README~1.TXT");
  EXPECT_EQ(shown["readme.txt"], "README~2.TXT");
  EXPECT_EQ(shown["NOTE."], "NOTE~1");

  // The shown names open the right files, in any case.
  struct Case {
    const char* dos;
    const char* host;
  };
  for (const Case& c :
       {Case{"c:\\longna~2.bas", "longnamefile2.bas"}, Case{"C:\\LONGNA~1.BAS", "longnamefile.bas"},
        Case{"c:\\MyFile~1.Txt", "my file.txt"}, Case{"c:\\readme~2.txt", "readme.txt"},
        Case{"c:\\LONGNAMEFILE2.BAS", "longnamefile2.bas"}}) {
    SCOPED_TRACE(c.dos);
    auto r = drives.resolve_existing(c.dos);
    EXPECT_EQ(r.error, 0);
    EXPECT_EQ(r.host_path, tmp.at(c.host));
  }
  DirEntry e;
  ASSERT_EQ(drives.entry("c:\\longna~1.bas", e), 0);
  EXPECT_EQ(e.dos_name, "LONGNA~1.BAS");
  EXPECT_EQ(e.host_name, "longnamefile.bas");
}

TEST(DrivesAliasTest, AliasesStepAroundTakenNamesAndKeepEightCharacters) {
  TempFolder tmp;
  ASSERT_FALSE(tmp.path().empty());
  tmp.file("LONGNA~1.BAS");  // a host name that already looks like an alias
  tmp.file("longnamefile.bas");
  for (int i = 0; i < 10; ++i) tmp.file("verylongname" + std::to_string(i) + ".txt");
  Drives drives;
  drives.map('C', tmp.path());
  std::vector<DirEntry> found;
  ASSERT_EQ(drives.search("C:\\*.*", found), 0);
  std::map<std::string, std::string> shown;
  for (const auto& e : found) shown[e.host_name] = e.dos_name;
  EXPECT_EQ(shown["LONGNA~1.BAS"], "LONGNA~1.BAS");
  EXPECT_EQ(shown["longnamefile.bas"], "LONGNA~2.BAS");
  EXPECT_EQ(shown["verylongname0.txt"], "VERYLO~1.TXT");
  EXPECT_EQ(shown["verylongname8.txt"], "VERYLO~9.TXT");
  EXPECT_EQ(shown["verylongname9.txt"], "VERYL~10.TXT");
  EXPECT_EQ(drives.resolve_existing("c:\\veryl~10.txt").host_path, tmp.at("verylongname9.txt"));
}

// A name is shown, found and written in DOS form alike whether its folder is read whole
// (a small folder) or its case forms are looked up one by one (a large one).
TEST(DrivesAliasTest, NamesInLargeFoldersAreShownAsInSmallOnes) {
  for (int fillers : {0, 1500}) {
    SCOPED_TRACE(fillers);
    TempFolder tmp;
    ASSERT_FALSE(tmp.path().empty());
    for (int i = 0; i < fillers; ++i) tmp.file("filler_entry_" + std::to_string(i) + ".dat");
    for (const char* name : {"Prog.bas", "prog.bas", "README.TXT", "readme.txt", "solo.bas"})
      tmp.file(name);
    Drives drives;
    drives.map('C', tmp.path());
    std::vector<DirEntry> found;
    ASSERT_EQ(drives.search("C:\\*.BAS", found), 0);
    ASSERT_EQ(drives.search("C:\\*.TXT", found), 0);
    struct Case {
      const char* host;
      const char* shown;
    };
    for (const Case& c : {Case{"Prog.bas", "PROG.BAS"}, Case{"prog.bas", "PROG~1.BAS"},
                          Case{"README.TXT", "README.TXT"}, Case{"readme.txt", "README~1.TXT"},
                          Case{"solo.bas", "SOLO.BAS"}}) {
      SCOPED_TRACE(c.host);
      Drives fresh;  // nothing read yet: each way of asking on its own
      fresh.map('C', tmp.path());
      DirEntry e;
      ASSERT_EQ(fresh.entry(std::string("C:\\") + c.host, e), 0);
      EXPECT_EQ(e.dos_name, c.shown);
      EXPECT_EQ(fresh.dos_path_for_host(tmp.at(c.host)), std::string("C:\\") + c.shown);
      Drives other;
      other.map('C', tmp.path());
      EXPECT_EQ(other.resolve_existing(std::string("c:\\") + c.shown).host_path, tmp.at(c.host));
    }
    // In another case: the one entry of that form, or the one shown by the form.
    EXPECT_EQ(drives.resolve_existing("c:\\SOLO.BAS").host_path, tmp.at("solo.bas"));
    EXPECT_EQ(drives.resolve_existing("c:\\PROG.BAS").host_path, tmp.at("Prog.bas"));
    EXPECT_EQ(drives.resolve_existing("c:\\pROG.bAS").host_path, tmp.at("Prog.bas"));
    EXPECT_EQ(drives.resolve_existing("c:\\none.bas").error, 53);
  }
}

// One entry's shown name is worked out from the entries of its kind alone: asked on its
// own (by its shown name, for its directory entry, for its host path) it is the name the
// whole folder's listing shows, in a mixed folder of names that crowd each other's aliases.
TEST(DrivesAliasTest, AnEntryAskedForAloneIsShownAsInTheWholeListing) {
  TempFolder tmp;
  ASSERT_FALSE(tmp.path().empty());
  const char* const bases[] = {"longname", "LongName", "longna",
                               "prog",     "PROG",     "a",
                               "x+y",      "my file",  "r\xc3\xa9sum\xc3\xa9",
                               "+++",      "LONGNA~1", "l"};
  const char* const exts[] = {"", ".bas", ".BAS", ".txt", ".b", ".basic", "."};
  std::mt19937 random(27);
  std::set<std::string> made;
  while (made.size() < 400) {
    std::string name = bases[random() % std::size(bases)];
    if (random() % 3 != 0) name += std::to_string(random() % 40);
    name += exts[random() % std::size(exts)];
    if (random() % 20 == 0) name = "." + name;
    if (made.insert(name).second) tmp.file(name);
  }
  Drives drives;
  drives.map('C', tmp.path());
  std::vector<DirEntry> found;
  ASSERT_EQ(drives.search("C:\\*.*", found), 0);
  ASSERT_GT(found.size(), 350u);
  for (const DirEntry& whole : found) {
    SCOPED_TRACE(whole.host_name);
    const std::string path = "C:\\" + whole.dos_name;
    Drives by_name;
    by_name.map('C', tmp.path());
    EXPECT_EQ(by_name.resolve_existing(path).host_path, tmp.at(whole.host_name));
    Drives by_entry;
    by_entry.map('C', tmp.path());
    DirEntry e;
    ASSERT_EQ(by_entry.entry(path, e), 0);
    EXPECT_EQ(e.dos_name, whole.dos_name);
    Drives by_host;
    by_host.map('C', tmp.path());
    EXPECT_EQ(by_host.dos_path_for_host(tmp.at(whole.host_name)), path);
  }
}

TEST(DrivesAliasTest, UtfEightNamesKeepTheLettersOfCodePage437) {
  TempFolder tmp;
  ASSERT_FALSE(tmp.path().empty());
  // Host name (UTF-8), the name shown (code page 437), and a DOS spelling of it in small
  // letters that must open the same file.
  struct Case {
    const char* host;
    const char* shown;
    const char* typed;
  };
  const Case cases[] = {
      {"gr\xc3\xbc\xc3\x9f"
       "e.bas",
       "GR\x9A\xE1"
       "E.BAS",
       "gr\x81\xe1"
       "e.bas"},  // ü ß
      {"\xc3\x84rger.bas",
       "\x8E"
       "RGER.BAS",
       "\x84rger.bas"},  // Ä
      {"\xc3\xa4rger.bas",
       "\x8E"
       "RGER~1.BAS",
       "\x84rger~1.bas"},                                               // ä: the same in capitals
      {"ni\xc3\xb1o.bas", "NI\xA5O.BAS", "ni\xa4o.bas"},                // ñ
      {"caf\xc3\xa9.txt", "CAF\x90.TXT", "caf\x82.txt"},                // é
      {"na\xc3\xafve long.txt", "NA\x8BVEL~1.TXT", "na\x8bvel~1.txt"},  // ï has no capital
      {"\xc5\x81\xc3\xb3"
       "d\xc5\xba.bas",
       "\xA2"
       "D~1.BAS",
       "\xa2"
       "d~1.bas"},  // Ł and ź missing
      {"\xe2\x82\xac"
       "uro.bas",
       "URO~1.BAS", "uro~1.bas"},                            // € missing
      {"\xe6\x97\xa5\xe6\x9c\xac.bas", "~1.BAS", "~1.bas"},  // none of it
      {"caf\xe9.bas", "CAF~1.BAS", "caf~1.bas"},             // not UTF-8 (Latin-1)
  };
  for (const Case& k : cases) tmp.file(k.host, k.host);
  Drives drives;
  drives.map('C', tmp.path());
  std::vector<DirEntry> found;
  ASSERT_EQ(drives.search("C:\\", found), 0);
  std::map<std::string, std::string> shown;
  for (const auto& e : found) shown[e.host_name] = e.dos_name;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.host);
    EXPECT_EQ(shown[k.host], k.shown);
    for (const std::string& dos : {std::string(k.shown), std::string(k.typed)}) {
      auto r = drives.resolve_existing("C:\\" + dos);
      EXPECT_EQ(r.error, 0) << dos;
      EXPECT_EQ(r.host_path, tmp.at(k.host)) << dos;
    }
    DirEntry e;
    ASSERT_EQ(drives.entry(std::string("c:\\") + k.typed, e), 0);
    EXPECT_EQ(e.dos_name, k.shown);
  }
  // A mask in small letters matches the capitals; a folder's name is kept on the way.
  ASSERT_EQ(drives.search("C:\\gr\x81*.*", found), 0);
  EXPECT_EQ(names_of(found), std::vector<std::string>{"GR\x9A\xE1"
                                                      "E.BAS"});
  tmp.folder(
      "B\xc3\xbc"
      "cher");
  tmp.file(
      "B\xc3\xbc"
      "cher/x.bas");
  EXPECT_EQ(drives.dos_path_for_host(tmp.at("B\xc3\xbc"
                                            "cher/x.bas")),
            "C:\\B\x9A"
            "CHER\\X.BAS");
  EXPECT_EQ(drives.set_current_directory('C',
                                         "\\b\x81"
                                         "cher"),
            0);
  EXPECT_EQ(drives.current_directory('C'),
            "\\B\x9A"
            "CHER");
}

TEST_F(DrivesTest, ANulByteInAPathIsABadFileName) {
  const std::string with_nul("c:\\prog.bas\0.txt", 16);
  EXPECT_EQ(drives.resolve_existing(with_nul).error, 64);
  EXPECT_EQ(drives.resolve_new(with_nul).error, 64);
  EXPECT_EQ(drives.resolve_new(std::string("c:\\sub\0x\\new.txt", 16)).error, 64);
  std::vector<DirEntry> found;
  EXPECT_EQ(drives.search(std::string("c:\\*\0.*", 6), found), 64);
  EXPECT_FALSE(std::filesystem::exists(tmp.at("prog.bas.txt")));
}

TEST_F(DrivesTest, SearchesWithDosMasks) {
  tmp.file("TEST.BAS", "12345");
  tmp.file("notes.txt");
  tmp.file("README");
  tmp.file(".profile");
  tmp.folder(".cache");
  ASSERT_EQ(::mkfifo(tmp.at("pipe").c_str(), 0600), 0);
  struct Case {
    const char* path;
    int error;
    std::vector<std::string> names;
  };
  const Case cases[] = {
      {"C:\\*.BAS", 0, {"PROG.BAS", "TEST.BAS"}},
      {"c:\\*.bas", 0, {"PROG.BAS", "TEST.BAS"}},
      {"C:\\",
       0,
       {"NOTES.TXT", "PROG.BAS", "README", "README.TXT", "README~1.TXT", "SUB", "TEST.BAS"}},
      {"C:\\*.*",
       0,
       {"NOTES.TXT", "PROG.BAS", "README", "README.TXT", "README~1.TXT", "SUB", "TEST.BAS"}},
      {"C:\\*", 0, {"README", "SUB"}},
      {"C:\\????.BAS", 0, {"PROG.BAS", "TEST.BAS"}},
      {"C:\\T*.*", 0, {"TEST.BAS"}},
      {"C:\\SUB", 0, {"SUB"}},  // the last component is the mask
      {"C:\\SUB\\", 0, {".", "..", "DEEP", "INNER.BAS"}},
      {"C:", 0, {".", "..", "DEEP", "INNER.BAS"}},  // the current directory, \SUB
      {"C:\\SUB\\*.BAS", 0, {"INNER.BAS"}},
      {"C:\\SUB\\DEEP\\*", 0, {".", ".."}},
      {"C:\\*.XYZ", 53, {}},
      {"C:\\NOSUCH\\*.*", 76, {}},
      {"C:\\PROG.BAS\\*.*", 76, {}},
      {"E:\\", 71, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    std::vector<DirEntry> found{DirEntry{}};
    EXPECT_EQ(drives.search(c.path, found), c.error);
    EXPECT_EQ(names_of(found), c.names);
  }
  std::vector<DirEntry> found;
  ASSERT_EQ(drives.search("C:\\T*.BAS", found), 0);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].host_name, "TEST.BAS");
  EXPECT_EQ(found[0].size, 5u);
  EXPECT_FALSE(found[0].directory);
  ASSERT_EQ(drives.search("C:\\SUB\\", found), 0);
  EXPECT_TRUE(found[0].directory);
  EXPECT_TRUE(found[1].directory);
}

TEST_F(DrivesTest, UnreadableFoldersAreRefused) {
  if (::geteuid() == 0) GTEST_SKIP() << "permissions do not apply to the superuser";
  tmp.folder("locked");
  tmp.file("locked/in.bas");
  ::chmod(tmp.at("locked").c_str(), 0);
  std::vector<DirEntry> found;
  EXPECT_EQ(drives.search("C:\\LOCKED\\", found), 71);
  EXPECT_EQ(drives.resolve_existing("C:\\LOCKED\\IN.BAS").error, 70);
  ::chmod(tmp.at("locked").c_str(), 0700);
}

// Folders are read once while they stay unchanged; a file made, renamed or removed
// since, by the program or anyone else, is seen at once, even when the folder's time was
// put back afterwards.
TEST_F(DrivesTest, SeesChangesOfFoldersItHasRead) {
  auto age_folder = [&] {
    const timespec old_times[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, tmp.path().c_str(), old_times, 0), 0);
  };
  age_folder();
  std::vector<DirEntry> found;
  ASSERT_EQ(drives.search("C:\\*.BAS", found), 0);
  EXPECT_EQ(names_of(found), (std::vector<std::string>{"PROG.BAS"}));
  EXPECT_EQ(drives.resolve_existing("c:\\NEW.BAS").error, 53);

  tmp.file("new.bas");
  EXPECT_EQ(drives.resolve_existing("c:\\NEW.BAS").host_path, tmp.at("new.bas"));
  age_folder();
  ASSERT_EQ(drives.search("C:\\*.BAS", found), 0);
  tmp.file("a long name.bas");
  age_folder();  // the change time still tells
  ASSERT_EQ(drives.search("C:\\*.BAS", found), 0);
  EXPECT_EQ(names_of(found), (std::vector<std::string>{"ALONGN~1.BAS", "NEW.BAS", "PROG.BAS"}));

  std::filesystem::rename(tmp.at("a long name.bas"), tmp.at("renamed.bas"));
  std::filesystem::remove(tmp.at("prog.bas"));
  EXPECT_EQ(drives.resolve_existing("c:\\alongn~1.bas").error, 53);
  EXPECT_EQ(drives.resolve_existing("c:\\prog.bas").error, 53);
  ASSERT_EQ(drives.search("C:\\*.BAS", found), 0);
  EXPECT_EQ(names_of(found), (std::vector<std::string>{"NEW.BAS", "RENAMED.BAS"}));
}

TEST_F(DrivesTest, GivesTheDirectoryEntryOfAFile) {
  DirEntry e;
  ASSERT_EQ(drives.entry("c:\\prog.bas", e), 0);
  EXPECT_EQ(e.dos_name, "PROG.BAS");
  EXPECT_EQ(e.host_name, "prog.bas");
  EXPECT_EQ(e.size, 8u);
  EXPECT_FALSE(e.directory);
  EXPECT_LE(std::llabs(e.mtime - static_cast<int64_t>(::time(nullptr))), 60);
  EXPECT_EQ(drives.entry("c:\\nosuch.bas", e), 53);
}

TEST_F(DrivesTest, WritesHostPathsInDosForm) {
  tmp.file("Sub/deep/a long name.bas");
  drives.map('D', tmp.at("Sub"));
  EXPECT_EQ(drives.dos_path_for_host(tmp.at("prog.bas")), "C:\\PROG.BAS");
  EXPECT_EQ(drives.dos_path_for_host(tmp.at("Sub/deep/x.bas")), "D:\\DEEP\\X.BAS");  // deepest
  EXPECT_EQ(drives.dos_path_for_host(tmp.at("Sub/deep/a long name.bas")), "D:\\DEEP\\ALONGN~1.BAS");
  EXPECT_EQ(drives.dos_path_for_host(tmp.path()), "C:\\");
  EXPECT_EQ(drives.dos_path_for_host(tmp.path() + "/"), "C:\\");
  EXPECT_EQ(drives.dos_path_for_host("/"), "");
  EXPECT_EQ(drives.dos_path_for_host(tmp.path() + "x/prog.bas"), "");  // not inside

  Drives whole;
  whole.map('C', "/");
  EXPECT_EQ(whole.dos_path_for_host("/tmp"), "C:\\TMP");
  EXPECT_EQ(whole.dos_path_for_host("/"), "C:\\");
}

}  // namespace
}  // namespace stelvan
