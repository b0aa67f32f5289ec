// A printer command that takes a whole document: the document is kept in a file of its
// own until it is complete, as a print spooler does, and then handed to the command as
// one job, started once and failed once.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/printer_report.h"
#include "platform/printer_wait.h"
#include "platform/sink.h"

namespace stelvan {

// The spool of a document for the command `words` (as written: `command`), printer
// `device` ("LPT1"); 68 when there is no spool file. The command runs when the document
// ends; when it fails (57, its report then says the listing was not printed), the
// retry hands it the whole document again, but a run that stops does not.
OpenedSink open_spool_sink(const std::string& device, const std::string& command,
                           std::vector<std::string> words, const PrinterWaits& waits,
                           const std::shared_ptr<PrinterReport>& report);

}  // namespace stelvan
