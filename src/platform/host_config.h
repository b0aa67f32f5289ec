// The host configuration file, $XDG_CONFIG_HOME/stelvan/stelvan.conf (or
// ~/.config/stelvan/stelvan.conf): port targets kept once for every run, in lines such
// as "lpt1 = pdf:|lp -d office"; blank lines and lines starting with # are skipped.
#pragma once
#include <string>
#include <utility>
#include <vector>

namespace stelvan {

// The file's path from XDG_CONFIG_HOME and HOME; "" when neither tells one.
std::string host_config_path(const char* xdg_config_home, const char* home);

// Reads the port targets of the file; a missing file has none. False with one line in
// `error`, naming the file and the line, when a line is bad or the file cannot be read.
bool read_host_config(const std::string& path,
                      std::vector<std::pair<std::string, std::string>>& devices,
                      std::string& error);

}  // namespace stelvan
