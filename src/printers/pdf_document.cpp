// The PDF printer's document: cairo's PDF surface, the font found through fontconfig.
#include "printers/pdf_document.h"

#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <vector>

#include "platform/codepage.h"

namespace stelvan {

namespace {

constexpr const char* kFontFamily = "DejaVu Sans Mono";
constexpr int kMaxPageInches = 200;
constexpr int kMaxLinesPerInch = 72;  // lines a point apart

cairo_status_t append_bytes(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

// The font fontconfig gives for DejaVu Sans Mono, when it is monospaced and has a glyph
// for every printable byte of code page 437.
cairo_font_face_t* find_font(std::string& problem) {
  FcPattern* wanted = FcNameParse(reinterpret_cast<const FcChar8*>(kFontFamily));
  FcConfigSubstitute(nullptr, wanted, FcMatchPattern);
  FcDefaultSubstitute(wanted);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, wanted, &result);
  FcPatternDestroy(wanted);
  if (match == nullptr) {
    problem = std::string("fontconfig finds no font for ") + kFontFamily;
    return nullptr;
  }
  int spacing = 0;
  FcCharSet* glyphs = nullptr;
  bool fits = FcPatternGetInteger(match, FC_SPACING, 0, &spacing) == FcResultMatch &&
              spacing == FC_MONO &&
              FcPatternGetCharSet(match, FC_CHARSET, 0, &glyphs) == FcResultMatch;
  for (int byte = 32; fits && byte < 256; ++byte)
    if (byte != 127) fits = FcCharSetHasChar(glyphs, cp437_to_unicode(static_cast<uint8_t>(byte)));
  if (!fits) {
    FcChar8* family = nullptr;
    FcPatternGetString(match, FC_FAMILY, 0, &family);
    problem = std::string("no monospaced font with every code page 437 glyph (fontconfig gives ") +
              (family ? reinterpret_cast<const char*>(family) : "none") + " for " + kFontFamily +
              "; Debian has it in fonts-dejavu-core)";
    FcPatternDestroy(match);
    return nullptr;
  }
  cairo_font_face_t* face = cairo_ft_font_face_create_for_pattern(match);
  FcPatternDestroy(match);
  return face;
}

std::string iso_date(const ClockReading& r) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", r.year, r.month, r.day, r.hour,
                r.minute, r.second);
  return text;
}

}  // namespace

struct PdfDocument::Impl {
  cairo_surface_t* surface = nullptr;
  cairo_t* cr = nullptr;
  SheetLayout layout;
  int page_length = 0;
  double baseline = 0;  // below the top of a line
  // The font's glyph of each printable byte, looked up once.
  std::array<unsigned long, 256> glyph_of{};
  // A page's glyphs at their places, the storage kept from page to page.
  std::vector<cairo_glyph_t> glyphs;
  int pages = 0;                                         // pages added
  std::vector<std::pair<int, std::string>> outline_due;  // entries for the next page
  std::vector<int> outline_path;                         // the ids of the last entry of each level
  bool titled = false;
  std::string out;      // bytes made and not yet taken
  bool failed = false;  // cairo stopped drawing (its error state is sticky)

  // The outline entries due, at `page`.
  void write_outline(int page);
};

// The outline entries due, at `page`.
void PdfDocument::Impl::write_outline(int page) {
  Impl& d = *this;
  const std::string at = "page=" + std::to_string(page);
  for (auto& [wanted, name] : d.outline_due) {
    const std::string text = cp437_text_to_utf8(name);
    if (wanted <= 1 && !d.titled) {
      cairo_pdf_surface_set_metadata(d.surface, CAIRO_PDF_METADATA_TITLE, text.c_str());
      d.titled = true;
    }
    // A level deeper than one below the last entry hangs beneath that entry.
    const size_t level =
        static_cast<size_t>(std::clamp(wanted, 1, static_cast<int>(d.outline_path.size()) + 1));
    d.outline_path.resize(level - 1);
    const int parent = level == 1 ? CAIRO_PDF_OUTLINE_ROOT : d.outline_path.back();
    d.outline_path.push_back(cairo_pdf_surface_add_outline(
        d.surface, parent, text.c_str(), at.c_str(),
        level == 1 ? CAIRO_PDF_OUTLINE_FLAG_OPEN : cairo_pdf_outline_flags_t{}));
  }
  d.outline_due.clear();
}

std::unique_ptr<PdfDocument> PdfDocument::start(const PaperSetup& paper, const Sheet& sheet,
                                                std::string& problem) {
  // A PDF page is at most 200 inches on a side, and lines closer than a point apart
  // cannot be read: settings beyond these are brought within them for the document.
  PaperSetup page = paper;
  page.lines_per_inch = std::clamp(paper.lines_per_inch, 1, kMaxLinesPerInch);
  page.page_length = std::clamp(paper.page_length, 1, kMaxPageInches * page.lines_per_inch);
  if (page.lines_per_inch != paper.lines_per_inch || page.page_length != paper.page_length)
    problem = "the PDF pages have " + std::to_string(page.page_length) + " lines at " +
              std::to_string(page.lines_per_inch) +
              " lines per inch (at most 200 inches a page, 72 lines an inch)";
  cairo_font_face_t* face = find_font(problem);
  if (face == nullptr) return nullptr;
  std::unique_ptr<PdfDocument> doc(new PdfDocument);
  doc->impl_ = std::make_unique<Impl>();
  Impl& d = *doc->impl_;
  d.page_length = page.page_length;
  const SheetLayout& l = d.layout = sheet_layout(page, sheet);
  d.surface =
      cairo_pdf_surface_create_for_stream(append_bytes, &d.out, l.sheet_width, l.sheet_height);
  cairo_pdf_surface_set_metadata(d.surface, CAIRO_PDF_METADATA_CREATOR, "Stelvan Full Lister");
  cairo_pdf_surface_set_metadata(d.surface, CAIRO_PDF_METADATA_CREATE_DATE,
                                 iso_date(page.made).c_str());
  d.cr = cairo_create(d.surface);
  // The font is measured in the listing page's own points: its top left at (0, 0).
  cairo_translate(d.cr, l.left, l.top);
  cairo_scale(d.cr, l.scale, l.scale);
  cairo_set_font_face(d.cr, face);
  cairo_font_face_destroy(face);
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_set_font_options(d.cr, options);
  cairo_font_options_destroy(options);
  // The glyphs as wide as the character pitch, but never taller than the line pitch.
  cairo_set_font_size(d.cr, 1);
  cairo_text_extents_t one{};
  cairo_text_extents(d.cr, "0", &one);
  double size = std::min(l.char_pitch / one.x_advance, l.line_pitch);
  cairo_set_font_size(d.cr, size);
  cairo_font_extents_t font{};
  cairo_font_extents(d.cr, &font);
  d.baseline = (l.line_pitch - (font.ascent + font.descent)) / 2 + font.ascent;
  // The glyphs are placed on the sheet itself, so that cairo has no transformation to
  // make for each of them.
  cairo_identity_matrix(d.cr);
  cairo_set_font_size(d.cr, size * l.scale);
  cairo_set_source_rgb(d.cr, 0, 0, 0);
  cairo_scaled_font_t* scaled = cairo_get_scaled_font(d.cr);
  for (int byte = 32; byte < 256; ++byte) {
    if (byte == 127) continue;
    const std::string text = cp437_to_utf8(static_cast<uint8_t>(byte));
    cairo_glyph_t* glyphs = nullptr;
    int count = 0;
    if (cairo_scaled_font_text_to_glyphs(scaled, 0, 0, text.data(), static_cast<int>(text.size()),
                                         &glyphs, &count, nullptr, nullptr,
                                         nullptr) == CAIRO_STATUS_SUCCESS &&
        count > 0)
      d.glyph_of[byte] = glyphs[0].index;
    cairo_glyph_free(glyphs);
  }
  if (cairo_status(d.cr) != CAIRO_STATUS_SUCCESS) {
    problem = std::string("the PDF document cannot be made: ") +
              cairo_status_to_string(cairo_status(d.cr));
    return nullptr;
  }
  return doc;
}

PdfDocument::~PdfDocument() {
  finish();
}

int PdfDocument::page_length() const {
  return impl_->page_length;
}

void PdfDocument::add_page(const PrintedPage& page) {
  Impl& d = *impl_;
  if (d.cr == nullptr) return;
  const SheetLayout& l = d.layout;
  // The whole page in one glyph run: each character at its column and line, whatever
  // the font's own advance. The blanks between characters go in the run too: where the
  // glyphs follow each other at their advance, the run needs no positions of its own.
  // The font's own Unicode table keeps the text extractable.
  d.glyphs.clear();
  for (size_t i = 0; i < page.lines.size(); ++i) {
    std::string_view line = page.lines[i];
    // Columns beyond the sheet's right edge are off the paper.
    line = line.substr(0, std::min(line.size(), l.columns));
    line = line.substr(0, line.find_last_not_of(' ') + 1);
    const double y = l.top + l.scale * (static_cast<double>(i) * l.line_pitch + d.baseline);
    // A line's leading blanks are left out: its first glyph is placed anyway.
    for (size_t column = line.find_first_not_of(' '); column < line.size(); ++column) {
      const auto byte = static_cast<uint8_t>(line[column]);
      d.glyphs.push_back(
          {d.glyph_of[byte], l.left + l.scale * (static_cast<double>(column) * l.char_pitch), y});
    }
  }
  if (!d.glyphs.empty())
    cairo_show_glyphs(d.cr, d.glyphs.data(), static_cast<int>(d.glyphs.size()));
  d.write_outline(++d.pages);
  cairo_show_page(d.cr);
  if (cairo_status(d.cr) != CAIRO_STATUS_SUCCESS) d.failed = true;
}

void PdfDocument::add_outline(int level, std::string_view name) {
  impl_->outline_due.emplace_back(level, std::string(name));
}

void PdfDocument::finish() {
  Impl& d = *impl_;
  if (d.cr == nullptr) return;
  if (d.pages > 0) d.write_outline(d.pages);
  if (cairo_status(d.cr) != CAIRO_STATUS_SUCCESS) d.failed = true;
  cairo_destroy(d.cr);
  d.cr = nullptr;
  cairo_surface_finish(d.surface);
  if (cairo_surface_status(d.surface) != CAIRO_STATUS_SUCCESS) d.failed = true;
  cairo_surface_destroy(d.surface);
  d.surface = nullptr;
}

bool PdfDocument::failed() const {
  return impl_->failed;
}

std::string PdfDocument::take_output() {
  std::string bytes;
  bytes.swap(impl_->out);
  return bytes;
}

}  // namespace stelvan
