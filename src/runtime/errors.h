// The control-flow signals that end or restart a run, beside the numbered errors.
#pragma once
#include "platform/error_numbers.h"

namespace stelvan {

// Ends the program; the screen work is done, only files are closed and the terminal
// given back. Status 0 for a complete listing, 1 for a
// failure, 130 when the user ended the run.
constexpr int kStatusFailed = 1;
constexpr int kStatusEndedByUser = 130;

struct ProgramEnd {
  int status = 0;
};

// Ends the listing of one file in batch mode; the next file is listed.
struct FileStopped {};

// Starts the whole run again from its first step with a fresh state.
struct RestartRun {};

}  // namespace stelvan
