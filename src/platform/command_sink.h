// A printer that is a command run without a shell, taking the raw stream on its standard
// input as it is printed. One that ends before it has read the whole listing fails with
// 57; at a retry the user chose (never once the run stops) it is started again with the
// bytes it had not read, as a printer switched off and on.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/printer_report.h"
#include "platform/printer_wait.h"
#include "platform/sink.h"

namespace stelvan {

// Starts the command `words` (as written: `command`) for the printer `device` ("LPT1");
// 68 when it cannot be started.
OpenedSink open_command_sink(const std::string& device, const std::string& command,
                             std::vector<std::string> words, const PrinterWaits& waits,
                             const std::shared_ptr<PrinterReport>& report);

}  // namespace stelvan
