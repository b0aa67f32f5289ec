// Splitting path texts, and where the program itself lives.
#include "files/path_parts.h"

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

std::string program_location(Ctx& c) {
  const std::string& program = c.io.program_path;
  if (program.empty()) return "";
  // The host folder ("/" for a program at the root) and the name.
  std::string folder_host;
  std::string name = program;
  if (size_t slash = program.rfind('/'); slash != std::string::npos) {
    folder_host = program.substr(0, slash == 0 ? 1 : slash);
    name = program.substr(slash + 1);
  }
  // Only the folder's drive and directory are used later; the folder is what must exist.
  std::string folder = c.io.drives.dos_path_for_host(folder_host);
  if (folder.empty()) return "";
  return first_chars(strip_trailing(folder, "\\") + "\\" + upper_case(name), 81);
}

}  // namespace stelvan
