// Printed pages as a PDF document: one PDF page per printed page, in a monospaced font
// with every code page 437 glyph, embedded as a subset, the text kept extractable, an
// outline of the files listed and links from include lines to their files' listings.
// The document is made by the PDF printer's module (printers/pdf/), which is loaded with
// its libraries only when a document is started.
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
  // the printer's module cannot be loaded, the font cannot be found or no spool file
  // made. A page is at most 200 inches long
  // and its lines at least a point apart: settings beyond these are brought within them
  // for the document, and `problem` says so.
  static std::unique_ptr<PdfDocument> start(const PaperSetup& paper, const Sheet& sheet,
                                            std::string& problem);
  virtual ~PdfDocument() = default;
  PdfDocument(const PdfDocument&) = delete;
  PdfDocument& operator=(const PdfDocument&) = delete;

  // The lines of each page, the paper's page length brought within the document's limits.
  virtual int page_length() const = 0;
  // The page's text goes to the spool file at once: a page added keeps only its place.
  virtual void add_page(const PrintedPage& page) = 0;
  // An outline entry for the next page added (the last page when none follows): `name`
  // (code page 437) at `level`, beneath the last entry of the level above. The first
  // entry of level 1 is also the document's title.
  virtual void add_outline(int level, std::string_view name) = 0;
  // The outline entry added last goes, with the links to it.
  virtual void drop_outline() = 0;
  // Line `line` (from 0) of page `page` (from 1) names the file whose outline entry is
  // added next: it becomes a link to that entry's page.
  virtual void add_link(int page, int line) = 0;
  // Makes the whole document (fonts, outline, links, cross references) in the spool
  // file; nothing can be added after.
  virtual void finish() = 0;
  // True once the document cannot be completed (a spool file that cannot be written, a
  // font that cannot be cut down).
  virtual bool failed() const = 0;
  // The next part of the finished document's bytes (at most 1 MiB at a time); empty
  // before finish() and once every byte has been taken.
  virtual std::string take_output() = 0;

 protected:
  PdfDocument() = default;
};

}  // namespace stelvan
