// Splitting path texts, and where the program itself lives.
#include "files/path_parts.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "text/text_ops.h"

namespace stelvan {

PathParts split_path(std::string_view path) {
  PathParts parts;
  std::string whole(path);
  std::string rest(path);
  std::string drive_text;
  if (find_text(1, rest, ":") != 0) {
    drive_text = text_before(rest, ":");
    parts.drive = drive_text + ":";
  }
  rest = strip_leading(rest, drive_text);
  rest = strip_leading_any(rest, ":\\");
  while (!rest.empty()) {
    rest = strip_leading(rest, "\\");
    std::string component = text_before_any(rest, "\\");
    rest = strip_leading(rest, component);
    parts.name = text_before(component, ".");
    parts.extension = strip_leading(component, parts.name);
  }
  whole = strip_trailing(whole, parts.extension);
  whole = strip_trailing(whole, ".");
  parts.directory = strip_trailing(whole, parts.name);
  parts.directory = strip_leading(parts.directory, parts.drive);
  return parts;
}

std::string path_drive(std::string_view path) {
  return split_path(path).drive;
}
std::string path_directory(std::string_view path) {
  return split_path(path).directory;
}
std::string path_name(std::string_view path) {
  return split_path(path).name;
}
std::string path_extension(std::string_view path) {
  return split_path(path).extension;
}

namespace {

bool folder_writable(const std::filesystem::path& folder) {
  return !folder.empty() && ::access(folder.c_str(), W_OK) == 0;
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

std::string program_location(Ctx& c) {
  if (c.io.program_path.empty()) return "";
  std::filesystem::path program(c.io.program_path);
  // An installed copy whose folder cannot be written keeps its settings in the user's
  // configuration folder instead, as if the program lived there.
  if (!folder_writable(program.parent_path())) {
    auto config = config_folder();
    if (!config.empty()) program = config / program.filename();
  }
  // Only the folder's drive and directory are used later; the folder is what must exist.
  std::string folder = c.io.drives.dos_path_for_host(program.parent_path().string());
  if (folder.empty()) return "";
  return first_chars(strip_trailing(folder, "\\") + "\\" + upper_case(program.filename().string()),
                     81);
}

}  // namespace stelvan
