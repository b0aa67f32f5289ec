// Numbered errors and the control-flow signals that end or restart a run.
#pragma once
#include <cstdint>
#include <source_location>

#include "platform/error_numbers.h"

namespace stelvan {

// A failing file, drive or device operation, or an internal fault, with its number
// (53 file not found, 5 illegal function call, ...) and the place it failed.
struct BasicError {
  int number = 0;
  int32_t location = 0;
};

// A number that identifies a place in the program (its file and line).
int32_t location_of(const std::source_location& where);

// Raises error `number` at the caller's place.
[[noreturn]] void raise_error(int number,
                              const std::source_location& where = std::source_location::current());
// Raises `error` when it is not 0.
inline void check(int error, const std::source_location& where = std::source_location::current()) {
  if (error != 0) raise_error(error, where);
}

// Ends the program; the screen work is done, only files are closed and the terminal
// given back. Status 0 for a normal end.
struct ProgramEnd {
  int status = 0;
};

// Starts the whole run again from its first step with a fresh state.
struct RestartRun {};

}  // namespace stelvan
