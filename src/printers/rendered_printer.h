// The rendered printers: the listing's bytes fed to the page model and sent on as a
// document (UTF-8 text or PDF) to a host file or printer command.
#pragma once
#include <memory>
#include <string>

#include "platform/printer_report.h"
#include "platform/sink.h"
#include "printers/pdf_document.h"

namespace stelvan {

// A printer that renders what it is sent on pages of `page_length` lines and sends the
// document on to `dest`, page by page as they are finished: as text, or into `pdf` (the
// PDF form). `report` (may be null) learns the form and the page count.
std::unique_ptr<Sink> rendered_printer(int page_length, std::unique_ptr<PdfDocument> pdf,
                                       std::unique_ptr<Sink> dest,
                                       std::shared_ptr<PrinterReport> report);

}  // namespace stelvan
