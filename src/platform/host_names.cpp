// ASCII upper case for DOS names and '/'-joined host paths.
#include "platform/host_names.h"

namespace stelvan {

char upper_ascii(char ch) {
  return (ch >= 'a' && ch <= 'z') ? static_cast<char>(ch - 32) : ch;
}

std::string upper_ascii(std::string_view s) {
  std::string out(s);
  for (char& ch : out) ch = upper_ascii(ch);
  return out;
}

std::string join_host(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  return folder.back() == '/' ? folder + name : folder + "/" + name;
}

}  // namespace stelvan
