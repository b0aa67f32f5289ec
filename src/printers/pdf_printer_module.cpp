// The PDF printer's module, found beside the program (a build folder) or in the library
// folder of its installation, and loaded when the first document is started: its
// libraries (qpdf, harfbuzz, fontconfig) cost every run that loads them at its start.
#include <string>

#include "platform/loadable_module.h"
#include "printers/pdf_document.h"

namespace stelvan {

namespace {

using StartDocument = PdfDocument* (*)(const PaperSetup&, const Sheet&, std::string&);

constexpr const char* kModule = "stelvan-pdf.so";

// The module's entry, looked up once for the run; nullptr with the reason in `problem`.
StartDocument find_start(std::string& problem) {
  static std::string failure;
  static const StartDocument start = [] {
    const std::string folder = program_folder();
    std::string why;
    for (const std::string& path :
         {folder + "/" + kModule, folder + "/" + STELVAN_PDF_MODULE_FROM_BIN + "/" + kModule}) {
      if (void* f = module_function(path, "stelvan_start_pdf_document", why))
        return reinterpret_cast<StartDocument>(f);
    }
    failure = "the PDF printer's module cannot be loaded: " + why;
    return StartDocument{};
  }();
  if (start == nullptr) problem = failure;
  return start;
}

}  // namespace

std::unique_ptr<PdfDocument> PdfDocument::start(const PaperSetup& paper, const Sheet& sheet,
                                                std::string& problem) {
  StartDocument start = find_start(problem);
  return std::unique_ptr<PdfDocument>(start ? start(paper, sheet, problem) : nullptr);
}

}  // namespace stelvan
