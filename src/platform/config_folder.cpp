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

// The user's configuration folder for the program, created when missing.
std::filesystem::path config_folder() {
  std::filesystem::path base;
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg == '/')
    base = xdg;
  else if (const char* home = std::getenv("HOME"); home && *home == '/')
    base = std::filesystem::path(home) / ".config";
  else
    return {};
  std::error_code ec;
  std::filesystem::create_directories(base / "stelvan", ec);
  return ec ? std::filesystem::path{} : base / "stelvan";
}

}  // namespace

std::string settings_program_path(const std::string& own_path) {
  if (own_path.empty()) return "";
  std::filesystem::path program(own_path);
  if (folder_writable(program.parent_path()) && !installed_copy(program.parent_path()))
    return own_path;
  auto config = config_folder();
  return config.empty() ? own_path : (config / program.filename()).string();
}

}  // namespace stelvan
