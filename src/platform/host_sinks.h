// The host's sinks for printer output: a disk file, a character device (a parallel port,
// a serial line, a FIFO), a printer command run without a shell, and the screen device.
#pragma once
#include <memory>
#include <string>

#include "platform/printer_report.h"
#include "platform/sink.h"

namespace stelvan {

class Drives;
class Screen;

// A host file created or emptied, on the DOS drive `drive` (for its failure reports).
OpenedSink open_disk_file(const std::string& host_path, char drive, int timeout_ms,
                          const std::shared_ptr<PrinterReport>& report);
// A target without its form for the printer `device` ("LPT1"): "|command", a host
// character device or FIFO, or a file. Character devices and commands that refuse bytes
// for timeout_ms fail the write with 24 (device time-out).
OpenedSink open_destination(const std::string& device, const std::string& target, Drives& drives,
                            int timeout_ms, const std::shared_ptr<PrinterReport>& report);
// The host's parallel printer device number n (/dev/lp0 for 0) when it is there and
// writable, else "".
std::string parallel_port_device(int n);
// The screen device: bytes go to the active page; CR, CR LF and LF end a line.
std::unique_ptr<Sink> screen_sink(Screen& screen);

}  // namespace stelvan
