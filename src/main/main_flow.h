// One use of the program from the first screen to "D O N E".
#pragma once
#include <string>
#include <string_view>

#include "runtime/run_state.h"

namespace stelvan {

// Runs the program, starting again after each restart, until it ends; returns the
// exit status. Channels are closed on every way out.
int run_program(Platform& io);
// The main flow; it never returns (it ends by ProgramEnd or RestartRun).
[[noreturn]] void main_flow(Ctx& c);

// The value after `key` on the command line ("" when the key is not there).
std::string command_line_option(Ctx& c, std::string_view key);
bool ask_follow_includes(Ctx& c);

}  // namespace stelvan
