// The host configuration file, $XDG_CONFIG_HOME/stelvan/stelvan.conf (or
// ~/.config/stelvan/stelvan.conf): port targets and the paper kept once for every run,
// in lines such as "lpt1 = pdf:|lp -d office" and "paper = a4"; blank lines and lines
// starting with # are skipped.
#pragma once
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/paper_sheet.h"
#include "platform/printer_target.h"

namespace stelvan {

// The file's path from XDG_CONFIG_HOME and HOME; "" when neither tells one.
std::string host_config_path(const char* xdg_config_home, const char* home);

struct HostConfig {
  std::vector<std::pair<std::string, PrinterTarget>> targets;  // "lpt1" and its target, in order
  std::optional<Sheet> paper;
};

// Reads the file into `config`; a missing file sets nothing. False with one line in
// `error`, naming the file and the line, when a line is bad (a control byte other than
// the tab anywhere in it, too) or the file cannot be read.
bool read_host_config(const std::string& path, HostConfig& config, std::string& error);

// The message for a paper name the paper library does not know.
std::string unknown_paper(const std::string& name);

}  // namespace stelvan
