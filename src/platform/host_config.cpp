// Reading the host configuration file.
#include "platform/host_config.h"

#include <filesystem>
#include <fstream>

#include "platform/ascii_case.h"
#include "platform/codepage.h"
#include "platform/config_folder.h"
#include "platform/printer_target.h"

namespace stelvan {

namespace {

// The carriage return is in the set so that lines ending in CR LF read the same as lines ending in
// LF.
std::string trimmed(const std::string& s) {
  size_t first = s.find_first_not_of(" \t\r");
  if (first == std::string::npos) return "";
  return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
}

// The first control byte of a line (below 32 but the tab, or 127), as "0x00"; "" when
// there is none.
std::string control_byte_in(const std::string& line) {
  for (char ch : line) {
    auto b = static_cast<unsigned char>(ch);
    if ((b < 32 && b != '\t') || b == 127) {
      static const char kHex[] = "0123456789abcdef";
      return std::string("0x") + kHex[b >> 4] + kHex[b & 15];
    }
  }
  return "";
}

}  // namespace

std::string host_config_path(const char* xdg_config_home, const char* home) {
  std::string folder = user_config_folder(xdg_config_home, home);
  return folder.empty() ? "" : folder + "/stelvan.conf";
}

std::string unknown_paper(const std::string& name) {
  return "unknown paper '" + name + "' (want a paper name such as a4, letter or legal, or " +
         "continuous)";
}

bool read_host_config(const std::string& path, HostConfig& config, std::string& error) {
  std::error_code ec;
  if (path.empty()) return true;
  // A missing file sets nothing; one whose folder cannot be searched is not missing.
  if (!std::filesystem::exists(path, ec) && !ec) return true;
  std::ifstream in(path, std::ios::binary);
  if (!in || std::filesystem::is_directory(path, ec)) {
    error = "stelvan: " + masked_host_name(path) + ": cannot be read";
    return false;
  }
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    const std::string where =
        "stelvan: " + masked_host_name(path) + ":" + std::to_string(number) + ": ";
    std::string text = trimmed(line);
    if (text.empty() || text[0] == '#') continue;
    // No name, paper or command holds one: a value would be cut short or mean another.
    if (std::string control = control_byte_in(text); !control.empty()) {
      error = where;
      error += "a control byte (" + control + ") in the line";
      return false;
    }
    size_t eq = text.find('=');
    std::string key = lower_ascii(trimmed(text.substr(0, eq)));
    std::string value = eq == std::string::npos ? "" : trimmed(text.substr(eq + 1));
    if (eq != std::string::npos && key == "paper") {
      Sheet sheet;
      if (!find_sheet(value, sheet)) {
        error = where + unknown_paper(value);
        return false;
      }
      config.paper = sheet;
      continue;
    }
    if (eq == std::string::npos || device_of(key).empty() || key.back() == ':' || key == "scrn") {
      error = where + "want PORT = TARGET (PORT one of lpt1 to lpt3 or com1 to com4) or " +
              "paper = NAME";
      return false;
    }
    std::string problem = "no target after =";
    std::optional<PrinterTarget> target;
    if (!value.empty()) target = parse_printer_target(value, problem);
    if (!target) {
      error = where + problem;
      return false;
    }
    config.targets.emplace_back(key, std::move(*target));
  }
  if (in.bad()) {
    error = "stelvan: " + masked_host_name(path) + ": cannot be read";
    return false;
  }
  return true;
}

}  // namespace stelvan
