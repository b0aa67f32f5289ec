// The program's error numbers, shared by the platform layer (which reports failures as
// these values) and the error traps above it.
#pragma once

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

// The error number of a failed host file operation (its errno).
int host_file_error(int host_errno);

}  // namespace stelvan
