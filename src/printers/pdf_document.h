// Printed pages as a PDF document: one PDF page per printed page, in a monospaced font
// with every code page 437 glyph, embedded, the text kept extractable.
#pragma once
#include <memory>
#include <string>

#include "platform/paper_setup.h"
#include "printers/page_model.h"

namespace stelvan {

class PdfDocument {
 public:
  // A new document; nullptr with the reason in `problem` when the font cannot be found.
  static std::unique_ptr<PdfDocument> start(const PaperSetup& paper, std::string& problem);
  ~PdfDocument();
  PdfDocument(const PdfDocument&) = delete;
  PdfDocument& operator=(const PdfDocument&) = delete;

  void add_page(const PrintedPage& page);
  // Writes the rest of the document (fonts, cross references); nothing can be added after.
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
