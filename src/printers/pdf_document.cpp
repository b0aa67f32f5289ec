// The PDF printer's document: cairo's PDF surface, the font found through fontconfig.
#include "printers/pdf_document.h"

#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cstdio>

#include "platform/codepage.h"

namespace stelvan {

namespace {

constexpr double kPointsPerInch = 72.0;
constexpr double kSheetWidth = 8.5 * kPointsPerInch;
constexpr double kLineWidth = 8.0 * kPointsPerInch;  // the columns fit into 8 inches
constexpr const char* kFontFamily = "DejaVu Sans Mono";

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

// Characters per inch for a line of `columns` characters within 8 inches: 10 up to 80
// columns, 12 up to 96, 17.1 up to 137, just enough beyond that.
double characters_per_inch(int columns) {
  if (columns <= 80) return 10;
  if (columns <= 96) return 12;
  if (columns <= 137) return 17.1;
  return columns / 8.0;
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
  double line_pitch = 0;  // points
  double char_pitch = 0;
  double left = 0;      // the first column's left edge
  double baseline = 0;  // below the top of a line
  size_t columns_on_sheet = 0;
  std::string out;      // bytes made and not yet taken
  bool failed = false;  // cairo stopped drawing (its error state is sticky)
};

namespace {

// Shows code page 437 text with its first glyph at (x, y) and each next one a character
// pitch further, whatever the font's own advance; the text stays extractable.
void show_run(cairo_t* cr, double pitch, std::string_view bytes, double x, double y) {
  std::string text = cp437_text_to_utf8(bytes);
  cairo_glyph_t* glyphs = nullptr;
  int glyph_count = 0;
  cairo_text_cluster_t* clusters = nullptr;
  int cluster_count = 0;
  cairo_text_cluster_flags_t flags{};
  if (cairo_scaled_font_text_to_glyphs(cairo_get_scaled_font(cr), x, y, text.data(),
                                       static_cast<int>(text.size()), &glyphs, &glyph_count,
                                       &clusters, &cluster_count, &flags) != CAIRO_STATUS_SUCCESS)
    return;
  for (int g = 0; g < glyph_count; ++g) glyphs[g].x = x + g * pitch;
  cairo_show_text_glyphs(cr, text.data(), static_cast<int>(text.size()), glyphs, glyph_count,
                         clusters, cluster_count, flags);
  cairo_glyph_free(glyphs);
  cairo_text_cluster_free(clusters);
}

}  // namespace

std::unique_ptr<PdfDocument> PdfDocument::start(const PaperSetup& paper, std::string& problem) {
  cairo_font_face_t* face = find_font(problem);
  if (face == nullptr) return nullptr;
  std::unique_ptr<PdfDocument> doc(new PdfDocument);
  doc->impl_ = std::make_unique<Impl>();
  Impl& d = *doc->impl_;
  const int lines = std::max(paper.page_length, 1);
  const int lpi = std::max(paper.lines_per_inch, 1);
  d.line_pitch = kPointsPerInch / lpi;
  d.char_pitch = kPointsPerInch / characters_per_inch(paper.page_width);
  d.left = (kSheetWidth - kLineWidth) / 2;
  d.columns_on_sheet = static_cast<size_t>((kSheetWidth - d.left) / d.char_pitch + 1e-9);
  d.surface =
      cairo_pdf_surface_create_for_stream(append_bytes, &d.out, kSheetWidth, lines * d.line_pitch);
  cairo_pdf_surface_set_metadata(d.surface, CAIRO_PDF_METADATA_CREATOR, "Stelvan Full Lister");
  cairo_pdf_surface_set_metadata(d.surface, CAIRO_PDF_METADATA_CREATE_DATE,
                                 iso_date(paper.made).c_str());
  d.cr = cairo_create(d.surface);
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
  double size = std::min(d.char_pitch / one.x_advance, d.line_pitch);
  cairo_set_font_size(d.cr, size);
  cairo_font_extents_t font{};
  cairo_font_extents(d.cr, &font);
  d.baseline = (d.line_pitch - (font.ascent + font.descent)) / 2 + font.ascent;
  cairo_set_source_rgb(d.cr, 0, 0, 0);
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

void PdfDocument::add_page(const PrintedPage& page) {
  Impl& d = *impl_;
  if (d.cr == nullptr) return;
  for (size_t i = 0; i < page.lines.size(); ++i) {
    std::string_view line = page.lines[i];
    // Columns beyond the sheet's right edge are off the paper.
    line = line.substr(0, std::min(line.size(), d.columns_on_sheet));
    const double y = static_cast<double>(i) * d.line_pitch + d.baseline;
    // Each run of printed characters is shown at its column, one glyph per column.
    for (size_t start = line.find_first_not_of(' '); start != std::string_view::npos;) {
      size_t end = std::min(line.find(' ', start), line.size());
      show_run(d.cr, d.char_pitch, line.substr(start, end - start),
               d.left + static_cast<double>(start) * d.char_pitch, y);
      start = line.find_first_not_of(' ', end);
    }
  }
  cairo_show_page(d.cr);
  if (cairo_status(d.cr) != CAIRO_STATUS_SUCCESS) d.failed = true;
}

void PdfDocument::finish() {
  Impl& d = *impl_;
  if (d.cr == nullptr) return;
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
