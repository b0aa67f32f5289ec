// The printer target grammar: the device names, and a target's form ("pdf:" or "text:"
// before its destination) and destination (a file, a device, or "|command words").
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace stelvan {

// The canonical device name ("LPT1", "COM2", "SCRN") when name is a device (any case,
// colon optional), else "".
std::string device_of(std::string_view name);

// The form a target asks for ("pdf:" or "text:" before the destination), and the
// destination; nullopt for the raw stream.
struct RenderedTarget {
  bool pdf = false;
  std::string destination;
};
std::optional<RenderedTarget> rendered_target(const std::string& target);

// Why a target cannot be used (a printer command quoted wrongly, nothing after "pdf:"),
// or "" when it can.
std::string target_problem(const std::string& target);

}  // namespace stelvan
