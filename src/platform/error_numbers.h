// The program's error numbers, shared by the platform layer (which reports failures as
// these values) and the error traps above it, and the error that carries one.
#pragma once
#include <cstdint>
#include <source_location>
#include <string_view>

namespace stelvan {

enum ErrorNumber : int {
  kIllegalFunctionCall = 5,
  kOverflow = 6,
  kSubscriptOutOfRange = 9,
  kDeviceTimeout = 24,
  kDeviceFault = 25,
  kOutOfPaper = 27,
  kBadFileNumber = 52,
  kFileNotFound = 53,
  kDeviceIoError = 57,
  kDiskFull = 61,
  kInputPastEnd = 62,
  kBadFileName = 64,
  kTooManyFiles = 67,
  kDeviceUnavailable = 68,
  kPermissionDenied = 70,
  kDiskNotReady = 71,
  kAccessError = 75,
  kPathNotFound = 76,
};

// The message of an error number in capitals ("FILE NOT FOUND"); "" for a number that
// has none.
std::string_view error_message(int number);

// The error number of a failed host file operation (its errno).
int host_file_error(int host_errno);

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

}  // namespace stelvan
