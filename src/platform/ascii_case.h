// ASCII upper and lower case, as drive letters, device names and paper names compare (DOS file
// names compare in code page 437 upper case, see codepage.h).
#pragma once
#include <string>
#include <string_view>

namespace stelvan {

// 'a' to 'z' and 'A' to 'Z'.
bool is_ascii_letter(char ch);
// 'a' to 'z' in upper case; every other byte as it is.
char upper_ascii(char ch);
std::string upper_ascii(std::string_view s);
// 'A' to 'Z' in lower case; every other byte as it is.
std::string lower_ascii(std::string_view s);

}  // namespace stelvan
