// A printer that is the program's standard output ("-"), written blocking as a file is:
// its reader (a pager, a pipe) may take its time.
#pragma once
#include <memory>
#include <string>

#include "platform/printer_report.h"
#include "platform/sink.h"

namespace stelvan {

// Standard output as the printer `device` ("LPT1"); 68 when it is closed.
OpenedSink open_standard_output_sink(const std::string& device,
                                     const std::shared_ptr<PrinterReport>& report);

}  // namespace stelvan
