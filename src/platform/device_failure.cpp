// Device and disk failure reports, and the parallel port's status bits.
#include "platform/device_failure.h"

#include <linux/lp.h>

#include "platform/ascii_case.h"
#include "platform/error_numbers.h"

namespace stelvan {

DeviceFailure character_device_failure(std::string_view device, int error) {
  DeviceFailure f;
  f.name = std::string(device.substr(0, 8));
  f.name.resize(8, ' ');
  uint16_t low = 0x0C;
  switch (error) {
    case kOutOfPaper:
      low = 0x09;
      break;
    case kDeviceIoError:
      low = 0x0A;
      break;
    case kDeviceTimeout:
    case kDeviceUnavailable:
      low = 0x02;
      break;
    default:
      break;
  }
  f.code = static_cast<uint16_t>(0x8000 | low);
  return f;
}

DeviceFailure disk_failure(char drive, int error) {
  DeviceFailure f;
  f.name = std::string(1, upper_ascii(drive)) + ":";
  f.code = error == kDiskNotReady ? 0x02 : 0x0C;
  return f;
}

int parallel_status_error(int status) {
  // Out of paper first, then an input/output error, then no answer.
  if (status & LP_POUTPA) return kOutOfPaper;
  if (!(status & LP_PERRORP)) return kDeviceIoError;  // the error line is active low
  if (!(status & LP_PSELECD)) return kDeviceTimeout;  // off line
  if (!(status & LP_PBUSY)) return kDeviceTimeout;    // the bit reads 1 while not busy
  return 0;
}

}  // namespace stelvan
