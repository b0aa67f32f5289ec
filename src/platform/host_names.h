// Names between DOS and the host: drive letters and device names compare in ASCII upper
// case, and host paths are a folder and a name joined with '/'.
#pragma once
#include <string>
#include <string_view>

namespace stelvan {

// 'a' to 'z' in upper case; every other byte as it is.
char upper_ascii(char ch);
std::string upper_ascii(std::string_view s);

// folder + "/" + name: the name alone when the folder is empty (the current folder), and
// no second '/' after a folder that ends in one (the root).
std::string join_host(const std::string& folder, const std::string& name);

}  // namespace stelvan
