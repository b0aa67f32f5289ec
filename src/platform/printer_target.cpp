// Reading printer targets and device names.
#include "platform/printer_target.h"

#include <vector>

#include "platform/ascii_case.h"
#include "platform/printer_command.h"

namespace stelvan {

// Recognises device names and checks printer targets before they are used. target_problem() relies
// on rendered_target() to look past a form prefix, then tries the words of a command with
// split_command_words() and keeps only the error. Nothing is opened or started here.
std::string device_of(std::string_view name) {
  std::string s = upper_ascii(name);
  // One colon goes: "lpt1:" matches LPT1, "lpt1::" matches nothing.
  if (!s.empty() && s.back() == ':') s.pop_back();
  static const char* const kNames[] = {"LPT1", "LPT2", "LPT3", "COM1",
                                       "COM2", "COM3", "COM4", "SCRN"};
  for (const char* known : kNames)
    if (s == known) return s;
  return "";
}

std::optional<RenderedTarget> rendered_target(const std::string& target) {
  for (const char* prefix : {"pdf:", "text:"}) {
    std::string_view p = prefix;
    // The prefix must match in case, so "PDF:x" counts as a raw target.
    if (target.compare(0, p.size(), p) == 0)
      return RenderedTarget{p == "pdf:", target.substr(p.size())};
  }
  return std::nullopt;
}

std::string target_problem(const std::string& target) {
  // A host path or command word cannot hold them: the target would be cut short.
  if (target.find('\0') != std::string::npos) return "a NUL byte in the target";
  if (target.find('\n') != std::string::npos) return "a line break in the target";
  std::string destination = target;
  if (auto rendered = rendered_target(target)) {
    destination = rendered->destination;
    if (destination.empty()) return "nothing after " + target;
  }
  std::vector<std::string> words;
  std::string problem;
  // The leading bar is cut off first, as the splitter would refuse it as a shell operator.
  if (!destination.empty() && destination[0] == '|' &&
      !split_command_words(std::string_view(destination).substr(1), words, problem))
    return problem;
  return "";
}

}  // namespace stelvan
