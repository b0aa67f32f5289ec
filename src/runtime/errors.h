// The control-flow signals that end or restart a run, beside the numbered errors.
#pragma once
#include "platform/error_numbers.h"

namespace stelvan {

// The program's exit statuses.
constexpr int kStatusDone = 0;           // the listing is complete
constexpr int kStatusFailed = 1;         // a failure (a file not listed, a printer failed)
constexpr int kStatusUsage = 2;          // no run: a usage error, or no terminal to run in
constexpr int kStatusEndedByUser = 130;  // the user ended the run before its end

// Ends the program with its exit status; the screen work is done, only files are closed
// and the terminal given back.
struct ProgramEnd {
  int status = kStatusDone;
};

// Ends the listing of one file in batch mode; the next file is listed.
struct FileStopped {};

// Starts the whole run again from its first step with a fresh state.
struct RestartRun {};

}  // namespace stelvan
