// Printed pages as a PDF document: one PDF page per printed page, in a monospaced font
// with every code page 437 glyph, embedded as a subset, the text kept extractable, and
// an outline of the files listed.
#pragma once
#include <memory>
#include <string>
#include <string_view>

#include "platform/paper_setup.h"
#include "platform/paper_sheet.h"
#include "printers/page_model.h"
#include "printers/sheet_layout.h"

namespace stelvan {

class PdfDocument {
 public:
  // A new document of pages the sheet's size; nullptr with the reason in `problem` when
  // the font cannot be found. A page is at most 200 inches long and its lines at least a
  // point apart: settings beyond these are brought within them for the document, and
  // `problem` says so.
  static std::unique_ptr<PdfDocument> start(const PaperSetup& paper, const Sheet& sheet,
                                            std::string& problem);
  ~PdfDocument();
  PdfDocument(const PdfDocument&) = delete;
  PdfDocument& operator=(const PdfDocument&) = delete;

  // The lines of each page, the paper's page length brought within the document's limits.
  int page_length() const;
  void add_page(const PrintedPage& page);
  // An outline entry for the next page added (the last page when none follows): `name`
  // (code page 437) at `level`, beneath the last entry of the level above. The first
  // entry of level 1 is also the document's title.
  void add_outline(int level, std::string_view name);
  // Writes the rest of the document (the last outline entries, fonts, cross references);
  // nothing can be added after.
  void finish();
  // True once drawing has failed (no memory, a font that cannot be read): the document
  // is not complete.
  bool failed() const;
  // The document's bytes made since the last call.
  std::string take_output();

 private:
  PdfDocument() = default;
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace stelvan
