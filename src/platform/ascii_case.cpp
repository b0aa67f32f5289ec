// ASCII upper case for drive letters and device names.
#include "platform/ascii_case.h"

namespace stelvan {

char upper_ascii(char ch) {
  return (ch >= 'a' && ch <= 'z') ? static_cast<char>(ch - 32) : ch;
}

std::string upper_ascii(std::string_view s) {
  std::string out(s);
  for (char& ch : out) ch = upper_ascii(ch);
  return out;
}

}  // namespace stelvan
