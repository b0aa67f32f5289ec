// The host options of the program (they begin with "--"); everything else on the
// command line is the DOS command tail.
#pragma once
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/clock.h"

namespace stelvan {

struct HostOptions {
  bool help = false;
  bool version = false;
  bool mono = false;
  std::string screen_log;
  std::optional<ClockReading> fixed_clock;
  std::vector<std::pair<char, std::string>> drives;          // letter, host folder
  std::vector<std::pair<std::string, std::string>> devices;  // "lpt1", target
  std::string command_tail;
};

// Parses the arguments after the program's name; on a bad option returns false with
// a one-line message in error.
bool parse_host_options(const std::vector<std::string>& args, HostOptions& out, std::string& error);

extern const char* const kHelpText;

}  // namespace stelvan
