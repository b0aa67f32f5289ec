// The settings file on the host: whole reads, and replacements that keep the old file's
// permissions and leave nothing behind when they fail.
#include "platform/settings_store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/error_numbers.h"
#include "support/machine.h"

namespace stelvan {
namespace {

// The names beginning with a dot in a folder, sorted.
std::vector<std::string> hidden_files(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder)) {
    std::string name = e.path().filename().string();
    if (name[0] == '.') names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

TEST(HostSettingsStore, ReadGivesAllBytesOrTheErrorNumber) {
  test::TestMachine m;
  HostSettingsStore store;
  const std::string long_file = std::string(5000, 'x') + "\r\n\x1a\xff" + std::string(3, '\0');
  m.write_file("long", long_file);
  m.write_file("empty", "");
  std::filesystem::create_directory(m.dir + "/folder");
  struct Case {
    const char* name;
    int error;
    std::string bytes;
  } cases[] = {
      {"long", 0, long_file},
      {"empty", 0, ""},
      {"missing", kFileNotFound, ""},
      {"folder", kAccessError, ""},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    std::string bytes = "old";
    EXPECT_EQ(store.read(m.dir + "/" + k.name, bytes), k.error);
    EXPECT_EQ(bytes, k.bytes);
  }
}

TEST(HostSettingsStore, ReplaceKeepsThePermissionsOfTheOldFile) {
  test::TestMachine m;
  HostSettingsStore store;
  const std::string path = m.dir + "/settings";
  ASSERT_EQ(store.replace(path, "first\r\n"), 0);
  EXPECT_EQ(m.read_file("settings"), "first\r\n");
  ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
  ASSERT_EQ(store.replace(path, "second\r\n"), 0);
  EXPECT_EQ(m.read_file("settings"), "second\r\n");
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  EXPECT_EQ(hidden_files(m.dir), std::vector<std::string>{});
}

TEST(HostSettingsStore, ALinkBesideTheFileIsNeverWrittenThrough) {
  // Links at the names a temporary file might take point at a file of someone else's.
  test::TestMachine m;
  HostSettingsStore store;
  m.write_file("victim", "precious");
  for (const char* name : {".settings.new", ".settings.tmp"})
    std::filesystem::create_symlink(m.dir + "/victim", m.dir + "/" + name);
  ASSERT_EQ(store.replace(m.dir + "/settings", "new\r\n"), 0);
  EXPECT_EQ(m.read_file("settings"), "new\r\n");
  EXPECT_EQ(m.read_file("victim"), "precious");
  EXPECT_EQ(hidden_files(m.dir), (std::vector<std::string>{".settings.new", ".settings.tmp"}));
  // A new file gets the permissions of the umask.
  mode_t old_mask = ::umask(027);
  ASSERT_EQ(store.replace(m.dir + "/fresh", "x"), 0);
  ::umask(old_mask);
  struct stat st {};
  ASSERT_EQ(::stat((m.dir + "/fresh").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST(HostSettingsStore, AFailedReplaceLeavesNoHiddenFile) {
  test::TestMachine m;
  HostSettingsStore store;
  // The new file is written completely, then cannot take the place of a folder.
  m.write_file("settings/inside", "kept");
  EXPECT_NE(store.replace(m.dir + "/settings", "new bytes"), 0);
  EXPECT_EQ(m.read_file("settings/inside"), "kept");
  EXPECT_EQ(hidden_files(m.dir), std::vector<std::string>{});
  // Without its folder nothing is written at all.
  EXPECT_EQ(store.replace(m.dir + "/nowhere/settings", "new bytes"), kFileNotFound);
  EXPECT_FALSE(std::filesystem::exists(m.dir + "/nowhere"));
}

}  // namespace
}  // namespace stelvan
