// A printer that is a host character device (a parallel port, a serial line, a USB
// printer) or a FIFO: written without blocking, waited for up to the device time-out; a
// parallel port's status tells why it fails.
#pragma once
#include <memory>
#include <string>

#include "platform/printer_report.h"
#include "platform/printer_wait.h"
#include "platform/sink.h"

namespace stelvan {

// The device at `path` as the printer `device` ("LPT1"). A device that is not there is
// unavailable (68), one refused is 70; nothing is made into a file.
OpenedSink open_device_sink(const std::string& device, const std::string& path,
                            const PrinterWaits& waits,
                            const std::shared_ptr<PrinterReport>& report);

// The host's parallel printer device number n (/dev/lp0 for 0) when it is there and
// writable, else "".
std::string parallel_port_device(int n);

}  // namespace stelvan
