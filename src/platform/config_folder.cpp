// The configuration folder fallback for a program folder that cannot be written.
#include "platform/config_folder.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace stelvan {

namespace {

bool folder_writable(const std::filesystem::path& folder) {
  return !folder.empty() && ::access(folder.c_str(), W_OK) == 0;
}

// An installed copy: PREFIX/bin/stelvan with its documents in PREFIX/share/doc/stelvan.
// Its folder may be writable (root and /usr/bin) but is never the place for settings.
bool installed_copy(const std::filesystem::path& folder) {
  std::error_code ec;
  return folder.filename() == "bin" &&
         std::filesystem::is_directory(folder.parent_path() / "share/doc/stelvan", ec);
}

// The user's configuration folder for the program, created when missing and make_it.
std::filesystem::path config_folder(bool make_it) {
  std::string folder = user_config_folder(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
  if (folder.empty()) return {};
  if (!make_it) return folder;
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  return ec ? std::filesystem::path{} : std::filesystem::path(folder);
}

}  // namespace

std::string user_config_folder(const char* xdg_config_home, const char* home) {
  // A relative XDG_CONFIG_HOME is not to be used.
  if (xdg_config_home && xdg_config_home[0] == '/')
    return std::string(xdg_config_home) + "/stelvan";
  if (home && home[0] == '/') return std::string(home) + "/.config/stelvan";
  return "";
}

std::string settings_program_path(const std::string& own_path, bool make_folder) {
  if (own_path.empty()) return "";
  std::filesystem::path program(own_path);
  if (folder_writable(program.parent_path()) && !installed_copy(program.parent_path()))
    return own_path;
  auto config = config_folder(make_folder);
  return config.empty() ? own_path : (config / program.filename()).string();
}

}  // namespace stelvan
