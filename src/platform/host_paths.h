// Host paths: a folder and a name joined with '/'.
#pragma once
#include <string>

namespace stelvan {

// folder + "/" + name: the name alone when the folder is empty (the current folder), and
// no second '/' after a folder that ends in one (the root).
std::string join_host(const std::string& folder, const std::string& name);

}  // namespace stelvan
