// The host's sinks for printer output: a disk file, a character device (a parallel port,
// a serial line, a FIFO), a printer command run without a shell, and the screen device.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/printer_report.h"
#include "platform/sink.h"

namespace stelvan {

class Drives;
class Screen;

// How host printers wait: a character device or printer command that takes no byte for
// timeout_ms fails with 24 (device time-out); a wake descriptor that becomes readable
// (the keyboard, the signal pipe) breaks a wait off with kSinkWaits.
struct PrinterWaits {
  int timeout_ms = 10000;
  std::vector<int> wake_fds;
};

// A host file created or emptied, on the DOS drive `drive` (for its failure reports). A
// replacement is written beside the file and takes its place at the end; until then,
// and when it is dropped unfinished, the old file stays.
OpenedSink open_disk_file(const std::string& host_path, char drive,
                          const std::shared_ptr<PrinterReport>& report, bool replacement = false);
// A target without its form for the printer `device` ("LPT1"): "|command", a host
// character device or FIFO, or a file. A whole document (a rendered printer's) replaces
// a file, and is handed to a command once it is complete.
OpenedSink open_destination(const std::string& device, const std::string& target, Drives& drives,
                            const PrinterWaits& waits, const std::shared_ptr<PrinterReport>& report,
                            bool whole_document = false);
// The host's parallel printer device number n (/dev/lp0 for 0) when it is there and
// writable, else "".
std::string parallel_port_device(int n);
// The screen device: bytes go to the active page; CR, CR LF and LF end a line.
std::unique_ptr<Sink> screen_sink(Screen& screen);

}  // namespace stelvan
