// The PDF printer's font: fontconfig finds the file, harfbuzz reads it and cuts the
// subset.
#include "printers/pdf/pdf_font.h"

#include <fontconfig/fontconfig.h>
#include <hb-subset.h>
#include <hb.h>

#include "platform/codepage.h"

namespace stelvan {

namespace {

constexpr const char* kFontFamily = "DejaVu Sans Mono";

// The file and face number fontconfig gives for DejaVu Sans Mono, when it is monospaced
// and has a glyph for every printable byte of code page 437.
bool find_font_file(std::string& file, int& index, std::string& problem) {
  FcPattern* wanted = FcNameParse(reinterpret_cast<const FcChar8*>(kFontFamily));
  FcConfigSubstitute(nullptr, wanted, FcMatchPattern);
  FcDefaultSubstitute(wanted);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, wanted, &result);
  FcPatternDestroy(wanted);
  if (match == nullptr) {
    problem = std::string("fontconfig finds no font for ") + kFontFamily;
    return false;
  }
  int spacing = 0;
  FcCharSet* glyphs = nullptr;
  FcChar8* path = nullptr;
  bool fits = FcPatternGetInteger(match, FC_SPACING, 0, &spacing) == FcResultMatch &&
              spacing == FC_MONO &&
              FcPatternGetCharSet(match, FC_CHARSET, 0, &glyphs) == FcResultMatch &&
              FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch;
  for (int byte = 32; fits && byte < 256; ++byte)
    if (byte != 127) fits = FcCharSetHasChar(glyphs, cp437_to_unicode(static_cast<uint8_t>(byte)));
  if (!fits) {
    FcChar8* family = nullptr;
    FcPatternGetString(match, FC_FAMILY, 0, &family);
    problem = std::string("no monospaced font with every code page 437 glyph (fontconfig gives ") +
              (family ? reinterpret_cast<const char*>(family) : "none") + " for " + kFontFamily +
              "; Debian has it in fonts-dejavu-core)";
    FcPatternDestroy(match);
    return false;
  }
  file = reinterpret_cast<const char*>(path);
  if (FcPatternGetInteger(match, FC_INDEX, 0, &index) != FcResultMatch) index = 0;
  FcPatternDestroy(match);
  return true;
}

// A big-endian signed 16-bit number of a font table.
int table_int16(const char* data, unsigned at) {
  return static_cast<int16_t>(static_cast<uint16_t>((static_cast<uint8_t>(data[at]) << 8) |
                                                    static_cast<uint8_t>(data[at + 1])));
}

}  // namespace

struct PdfFont::Face {
  hb_face_t* face = nullptr;
  hb_font_t* font = nullptr;
  ~Face() {
    hb_font_destroy(font);
    hb_face_destroy(face);
  }
};

PdfFont::~PdfFont() = default;

std::unique_ptr<PdfFont> PdfFont::load(std::string& problem) {
  std::string file;
  int index = 0;
  if (!find_font_file(file, index, problem)) return nullptr;
  hb_blob_t* blob = hb_blob_create_from_file_or_fail(file.c_str());
  if (blob == nullptr) {
    problem = "the font file " + file + " cannot be read";
    return nullptr;
  }
  std::unique_ptr<PdfFont> f(new PdfFont);
  f->face_ = std::make_unique<Face>();
  f->face_->face = hb_face_create(blob, static_cast<unsigned>(index));
  hb_blob_destroy(blob);
  hb_font_t* font = f->face_->font = hb_font_create(f->face_->face);
  const double em = hb_face_get_upem(f->face_->face);
  for (int byte = 32; byte < 256; ++byte) {
    hb_codepoint_t glyph = 0;
    if (byte != 127 &&
        !hb_font_get_nominal_glyph(font, cp437_to_unicode(static_cast<uint8_t>(byte)), &glyph)) {
      problem = "the font file " + file + " lacks a code page 437 glyph";
      return nullptr;
    }
    f->glyph_of_[byte] = glyph;
  }
  f->advance_ = hb_font_get_glyph_h_advance(font, f->glyph_of_['0']) / em;
  hb_font_extents_t extents{};
  hb_font_get_h_extents(font, &extents);
  f->ascent_ = extents.ascender / em;
  f->descent_ = -extents.descender / em;
  // The glyphs' common box is the head table's (its xMin, yMin, xMax, yMax at 36).
  hb_blob_t* head = hb_face_reference_table(f->face_->face, HB_TAG('h', 'e', 'a', 'd'));
  unsigned length = 0;
  const char* data = hb_blob_get_data(head, &length);
  if (length >= 44)
    for (unsigned i = 0; i < 4; ++i)
      f->box_[i] = static_cast<int>(table_int16(data, 36 + 2 * i) * 1000 / em);
  hb_blob_destroy(head);
  char name[64];
  unsigned size = sizeof name;
  if (hb_ot_name_get_utf8(f->face_->face, HB_OT_NAME_ID_POSTSCRIPT_NAME, HB_LANGUAGE_INVALID, &size,
                          name) > 0)
    f->name_.assign(name, size);
  else
    f->name_ = "DejaVuSansMono";
  return f;
}

bool PdfFont::subset(const std::vector<uint32_t>& glyphs, std::string& file,
                     std::vector<uint32_t>& renumbered) const {
  hb_subset_input_t* input = hb_subset_input_create_or_fail();
  if (input == nullptr) return false;
  hb_set_t* kept = hb_subset_input_glyph_set(input);
  for (uint32_t glyph : glyphs) hb_set_add(kept, glyph);
  hb_subset_plan_t* plan = hb_subset_plan_create_or_fail(face_->face, input);
  hb_subset_input_destroy(input);
  if (plan == nullptr) return false;
  const hb_map_t* numbers = hb_subset_plan_old_to_new_glyph_mapping(plan);
  renumbered.clear();
  for (uint32_t glyph : glyphs) renumbered.push_back(hb_map_get(numbers, glyph));
  hb_face_t* cut = hb_subset_plan_execute_or_fail(plan);
  hb_subset_plan_destroy(plan);
  if (cut == nullptr) return false;
  hb_blob_t* blob = hb_face_reference_blob(cut);
  unsigned length = 0;
  const char* data = hb_blob_get_data(blob, &length);
  file.assign(data, length);
  hb_blob_destroy(blob);
  hb_face_destroy(cut);
  return length > 0;
}

}  // namespace stelvan
