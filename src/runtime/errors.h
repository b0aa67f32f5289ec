// The control-flow signals that end or restart a run, beside the numbered errors.
#pragma once
#include "platform/error_numbers.h"

namespace stelvan {

// Ends the program; the screen work is done, only files are closed and the terminal
// given back. Status 0 for a normal end.
struct ProgramEnd {
  int status = 0;
};

// The exit status of a run the user ended: the pause screen's stop, Ctrl+Break, a stop
// signal, the end of scripted keys.
constexpr int kUserEnded = 130;

// Starts the whole run again from its first step with a fresh state.
struct RestartRun {};

}  // namespace stelvan
