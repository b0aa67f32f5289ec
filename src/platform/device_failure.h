// The operating system's report of a failing device or disk, as the error report shows
// it, and the errors a parallel port's status explains.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace stelvan {

// The operating system's report of a failing device, for the error report.
struct DeviceFailure {
  std::string name;   // "LPT1    " (eight characters) for a character device, "C:" for a disk
  uint16_t code = 0;  // low byte device error code, high byte device attribute bits
};

// The report for a failing character device ("LPT1"): its name padded to eight
// characters, the device error code for the error number (9 out of paper, 0x0A write
// fault, 2 not ready, 0x0C general failure) and the character device bit 15.
DeviceFailure character_device_failure(std::string_view device, int error);
// The report for a failing disk file on a drive: "C:", code 2 (not ready) or 0x0C.
DeviceFailure disk_failure(char drive, int error);
// The error a parallel port's status byte (LPGETSTATUS) explains: 27 paper out, 24
// off line or busy, 57 error; 0 when the status shows no fault.
int parallel_status_error(int status);

}  // namespace stelvan
