// The make rule of a listing and its file, replaced whole.
#include "platform/depfile.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "platform/temp_files.h"

namespace stelvan {

namespace {

bool escaped_by_backslash(char ch) {
  return ch == ' ' || ch == '\t' || ch == '#' || ch == ':';
}

// A prerequisite under `folder` is written relative to it, as make's rules name files.
std::string shown_path(const std::string& path, const std::string& folder) {
  namespace fs = std::filesystem;
  fs::path relative = fs::path(path).lexically_relative(fs::path(folder));
  if (relative.empty() || *relative.begin() == "..") return path;
  return relative.string();
}

}  // namespace

std::string make_escaped(const std::string& name) {
  std::string out;
  size_t backslashes = 0;
  for (char ch : name) {
    if (ch == '\n' || ch == '\r' || ch == '\0') return "";
    if (ch == '\\') {
      ++backslashes;
      continue;
    }
    // Backslashes before an escaped character stand for themselves only when doubled.
    out.append(escaped_by_backslash(ch) ? 2 * backslashes : backslashes, '\\');
    backslashes = 0;
    if (escaped_by_backslash(ch)) out += '\\';
    if (ch == '$') out += '$';
    out += ch;
  }
  // One at the end would join the name to the next one.
  out.append(2 * backslashes, '\\');
  return out;
}

std::string make_rule(const std::string& target, const std::vector<std::string>& prerequisites,
                      const std::string& folder) {
  std::string rule = make_escaped(target);
  if (rule.empty()) return "";
  rule += ':';
  for (const std::string& p : prerequisites) {
    std::string name = make_escaped(shown_path(p, folder));
    if (name.empty()) return "";
    rule += " " + name;
  }
  return rule + "\n";
}

std::string write_file_replacing(const std::string& path, const std::string& text) {
  std::string temporary;
  int fd = create_beside(path, temporary);
  if (fd < 0) return std::strerror(errno);
  int error = write_all(fd, text.data(), text.size()) ? 0 : errno;
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error == 0 && ::rename(temporary.c_str(), path.c_str()) != 0) error = errno;
  if (error != 0) {
    ::unlink(temporary.c_str());
    return std::strerror(error);
  }
  return "";
}

}  // namespace stelvan
