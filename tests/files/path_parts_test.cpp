// Splitting paths into drive, directory, name and extension.
#include "files/path_parts.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/config_folder.h"
#include "support/machine.h"

namespace stelvan {
namespace {

TEST(PathParts, TypicalPaths) {
  struct Case {
    const char* path;
    const char* drive;
    const char* directory;
    const char* name;
    const char* extension;
  } cases[] = {
      {"C:\\DIR\\FILE.BAS", "C:", "\\DIR\\", "FILE", ".BAS"},
      {"A:\\SUB.DIR\\PROG.BAS", "A:", "\\SUB.DIR\\", "PROG", ".BAS"},
      {"C:\\DIR\\PROG.B.BAS", "C:", "\\DIR\\", "PROG", ".B.BAS"},
      {"C:\\DIR\\FILE", "C:", "\\DIR\\", "FILE", ""},
      {"C:FILE.BAS", "C:", "", "FILE", ".BAS"},
      {"\\DIR\\FILE.BAS", "", "\\DIR\\", "FILE", ".BAS"},
      {"FILE.BAS", "", "", "FILE", ".BAS"},
      {"CD:\\X.BAS", "CD:", "\\", "X", ".BAS"},
      {"C:\\", "C:", "\\", "", ""},
      {"C:", "C:", "", "", ""},
      {".BAS", "", "", "", ".BAS"},
  };
  for (const auto& c : cases) {
    PathParts p = split_path(c.path);
    EXPECT_EQ(p.drive, c.drive) << c.path;
    EXPECT_EQ(p.directory, c.directory) << c.path;
    EXPECT_EQ(p.name, c.name) << c.path;
    EXPECT_EQ(p.extension, c.extension) << c.path;
    // The single-part functions agree with one split, whatever was split before.
    split_path("Z:\\OTHER\\THING.TXT");
    EXPECT_EQ(path_drive(c.path), c.drive);
    EXPECT_EQ(path_name(c.path), c.name);
    EXPECT_EQ(path_directory(c.path), c.directory);
    EXPECT_EQ(path_extension(c.path), c.extension);
  }
}

}  // namespace
}  // namespace stelvan

namespace stelvan {
namespace {

TEST(ProgramLocation, ThePathInDosFormOrTheConfigurationFolder) {
  test::TestMachine m;
  Ctx c{m.io, RunState{}};
  m.write_file("bin/stelvan", "");
  m.io.program_path = settings_program_path(m.dir + "/bin/stelvan");
  EXPECT_EQ(program_location(c), "C:\\BIN\\STELVAN");
  // A folder that cannot be written (here: one that is gone): the settings live in the
  // user's configuration folder.
  std::string old = getenv("XDG_CONFIG_HOME") ? getenv("XDG_CONFIG_HOME") : "";
  setenv("XDG_CONFIG_HOME", (m.dir + "/config").c_str(), 1);
  m.io.program_path = settings_program_path("/no-such-folder-of-stelvan/stelvan");
  EXPECT_EQ(program_location(c), "C:\\CONFIG\\STELVAN\\STELVAN");
  // An installed copy (PREFIX/bin beside PREFIX/share/doc/stelvan) keeps its settings
  // there too, even where its folder can be written (root and /usr/bin).
  m.write_file("share/doc/stelvan/README.md", "");
  m.io.program_path = settings_program_path(m.dir + "/bin/stelvan");
  EXPECT_EQ(program_location(c), "C:\\CONFIG\\STELVAN\\STELVAN");
  if (old.empty())
    unsetenv("XDG_CONFIG_HOME");
  else
    setenv("XDG_CONFIG_HOME", old.c_str(), 1);
  m.io.program_path = settings_program_path("");
  EXPECT_EQ(program_location(c), "");
}

}  // namespace
}  // namespace stelvan
