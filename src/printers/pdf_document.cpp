// The PDF printer's document, written as it goes: the font found through fontconfig and
// embedded as a subset (HarfBuzz), then each page as it is finished (its text in the
// printer's own code page 437 bytes, mapped to the font's glyphs and to Unicode by two
// small tables), and at the end the page tree, the outline and the cross references.
// Nothing of a page is kept once it is written.
#include "printers/pdf_document.h"

#include <fontconfig/fontconfig.h>
#include <hb-subset.h>
#include <hb.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "platform/codepage.h"

namespace stelvan {

namespace {

constexpr const char* kFontFamily = "DejaVu Sans Mono";
// The font's name in the document; a subset's name begins with a tag of six capitals.
constexpr const char* kFontName = "STELVA+DejaVuSansMono";
// The objects written first: the catalog and the page tree (both written at the end),
// and the font's six.
enum : int {
  kCatalog = 1,
  kPageTree,
  kFont,
  kCidFont,
  kFontDescriptor,
  kFontFile,
  kEncoding,
  kToUnicode,
  kFirstPageObject
};

// The file and face index of the font fontconfig gives for DejaVu Sans Mono, when it is
// monospaced and has a glyph for every printable byte of code page 437.
bool find_font(std::string& file, int& index, std::string& problem) {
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
  index = 0;
  FcPatternGetInteger(match, FC_INDEX, 0, &index);
  FcPatternDestroy(match);
  return true;
}

// A number as PDF writes it: rounded to `decimals` decimals (at most 6), no trailing
// zeros. Written by hand, as a page has hundreds of them.
std::string num(double value, int decimals = 3) {
  static constexpr int64_t kScale[] = {1, 10, 100, 1000, 10000, 100000, 1000000};
  const int64_t scale = kScale[decimals];
  int64_t units = std::llround(std::fabs(value) * static_cast<double>(scale));
  std::string s = units != 0 && value < 0 ? "-" : "";
  s += std::to_string(units / scale);
  int64_t fraction = units % scale;
  if (fraction != 0) {
    std::string digits = std::to_string(fraction);
    s += "." + std::string(static_cast<size_t>(decimals) - digits.size(), '0') + digits;
    s.erase(s.find_last_not_of('0') + 1);
  }
  return s;
}

std::string hex(unsigned value, int digits) {
  char text[16];
  std::snprintf(text, sizeof text, "%0*X", digits, value);
  return text;
}

// Code page 437 text as a PDF text string: UTF-16BE with its byte order mark, in hex.
std::string text_string(std::string_view cp437) {
  std::string s = "<FEFF";
  for (char ch : cp437) s += hex(cp437_to_unicode(static_cast<uint8_t>(ch)), 4);
  return s + ">";
}

std::string pdf_date(const ClockReading& r) {
  char text[32];
  std::snprintf(text, sizeof text, "(D:%04d%02d%02d%02d%02d%02d)", r.year, r.month, r.day, r.hour,
                r.minute, r.second);
  return text;
}

// A CMap from the bytes 32 to 255 (127 left out) to `target(byte)`: the font's encoding
// (code to glyph) or its ToUnicode table (code to text), in blocks of at most 100.
template <class Target>
std::string byte_cmap(const char* name, const char* kind, Target target) {
  std::string s =
      "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
      "/CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> "
      "def\n/CMapName /" +
      std::string(name) + " def\n/CMapType " + (kind[0] == 'c' ? "1" : "2") +
      " def\n1 begincodespacerange\n<00> <FF>\nendcodespacerange\n";
  std::vector<int> bytes;
  for (int b = 32; b < 256; ++b)
    if (b != 127) bytes.push_back(b);
  for (size_t i = 0; i < bytes.size(); i += 100) {
    size_t n = std::min<size_t>(100, bytes.size() - i);
    s += std::to_string(n) + " begin" + kind + "\n";
    for (size_t k = i; k < i + n; ++k)
      s += "<" + hex(static_cast<unsigned>(bytes[k]), 2) + "> " + target(bytes[k]) + "\n";
    s += std::string("end") + kind + "\n";
  }
  return s + "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
}

}  // namespace

struct PdfDocument::Impl {
  SheetLayout layout;
  double font_size = 0;     // points on the sheet
  double char_spacing = 0;  // points added to each glyph's advance, to the column pitch
  double baseline = 0;      // below the top of a line, in the listing page's points
  std::string out;          // bytes made and not yet taken
  size_t written = 0;       // bytes made in all before `out`
  std::vector<size_t> offsets = std::vector<size_t>(kFirstPageObject, 0);  // of each object
  int pages = 0;
  struct Entry {
    std::string name;
    int page = 0;
    int parent = -1;  // index of the entry above, -1 for a top entry
  };
  std::vector<Entry> outline;
  std::vector<std::pair<int, std::string>> outline_due;  // entries for the next page
  std::vector<int> outline_path;                         // the last entry of each level
  std::string title;
  std::string made;  // the creation date
  bool failed = false;
  bool finished = false;
  std::string content;  // a page's content, kept from page to page

  // Starts object `number` at the current place.
  void begin_object(int number) {
    if (offsets.size() <= static_cast<size_t>(number)) offsets.resize(number + 1, 0);
    offsets[number] = written + out.size();
    out += std::to_string(number) + " 0 obj\n";
  }
  void object(int number, const std::string& body) {
    begin_object(number);
    out += body + "\nendobj\n";
  }
  // A stream object, compressed; `extra` goes into its dictionary.
  void stream(int number, std::string_view data, const std::string& extra = "") {
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    std::string packed(size, '\0');
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &size,
                  reinterpret_cast<const Bytef*>(data.data()), static_cast<uLong>(data.size()),
                  Z_BEST_SPEED) != Z_OK)
      failed = true;
    packed.resize(size);
    begin_object(number);
    out += "<< /Length " + std::to_string(size) + " /Filter /FlateDecode" + extra + " >>\nstream\n";
    out += packed;
    out += "\nendstream\nendobj\n";
  }
  void write_outline_due(int page) {
    for (auto& [wanted, name] : outline_due) {
      if (wanted <= 1 && title.empty()) title = name;
      // A level deeper than one below the last entry hangs beneath that entry.
      const size_t level =
          static_cast<size_t>(std::clamp(wanted, 1, static_cast<int>(outline_path.size()) + 1));
      outline_path.resize(level - 1);
      outline.push_back({name, page, level == 1 ? -1 : outline_path.back()});
      outline_path.push_back(static_cast<int>(outline.size()) - 1);
    }
    outline_due.clear();
  }
  static int page_object(int page) { return kFirstPageObject + 2 * (page - 1) + 1; }
  bool start_font(std::string& problem);
  void write_outline_tree(int first_object);
};

// The font's objects: the subset of the glyphs of code page 437, its widths and metrics,
// and the two tables from bytes to glyphs and to text.
bool PdfDocument::Impl::start_font(std::string& problem) {
  std::string file;
  int index = 0;
  if (!find_font(file, index, problem)) return false;
  hb_blob_t* blob = hb_blob_create_from_file_or_fail(file.c_str());
  if (blob == nullptr) {
    problem = "the font " + file + " cannot be read";
    return false;
  }
  hb_face_t* face = hb_face_create(blob, static_cast<unsigned>(index));
  hb_blob_destroy(blob);
  hb_font_t* font = hb_font_create(face);
  const double upem = hb_face_get_upem(face);
  std::array<hb_codepoint_t, 256> glyph{};
  hb_subset_input_t* input = hb_subset_input_create_or_fail();
  bool ok = input != nullptr;
  for (int b = 32; ok && b < 256; ++b) {
    if (b == 127) continue;
    ok = hb_font_get_nominal_glyph(font, cp437_to_unicode(static_cast<uint8_t>(b)), &glyph[b]);
    hb_set_add(hb_subset_input_glyph_set(input), glyph[b]);
  }
  hb_face_t* subset = nullptr;
  if (ok) {
    // The glyphs keep their numbers, so that the encoding names the font's own.
    hb_subset_input_set_flags(input, HB_SUBSET_FLAGS_RETAIN_GIDS);
    subset = hb_subset_or_fail(face, input);
  }
  if (input != nullptr) hb_subset_input_destroy(input);
  hb_blob_t* packed = subset ? hb_face_reference_blob(subset) : nullptr;
  unsigned packed_size = 0;
  const char* packed_data = packed ? hb_blob_get_data(packed, &packed_size) : nullptr;
  if (!ok || packed_size == 0) {
    problem = "the font " + file + " cannot be embedded";
    if (packed) hb_blob_destroy(packed);
    if (subset) hb_face_destroy(subset);
    hb_font_destroy(font);
    hb_face_destroy(face);
    return false;
  }

  // Metrics in thousandths of the font size, the widths whole, as readers take them;
  // every glyph as wide as the digit 0.
  auto width_of = [&](int byte) {
    return std::round(hb_font_get_glyph_h_advance(font, glyph[byte]) / upem * 1000);
  };
  const double advance = width_of('0') / 1000;
  hb_font_extents_t extents{};
  hb_font_get_h_extents(font, &extents);
  const double ascent = extents.ascender / upem;
  const double descent = -extents.descender / upem;
  std::string widths;
  for (int b = 32; b < 256; ++b)
    if (b != 127 && width_of(b) != width_of('0'))
      widths += std::to_string(glyph[b]) + " [" + num(width_of(b)) + "] ";
  int box[4] = {0, 0, 0, 0};
  if (hb_blob_t* head = hb_face_reference_table(face, HB_TAG('h', 'e', 'a', 'd'))) {
    unsigned n = 0;
    const auto* d = reinterpret_cast<const uint8_t*>(hb_blob_get_data(head, &n));
    for (int i = 0; n >= 44 && i < 4; ++i)
      box[i] = static_cast<int16_t>((d[36 + 2 * i] << 8) | d[37 + 2 * i]) * 1000 /
               static_cast<int>(upem);
    hb_blob_destroy(head);
  }

  // The glyphs as wide as the column pitch, but never taller than the line pitch.
  const SheetLayout& l = layout;
  const double size = std::min(l.char_pitch / advance, l.line_pitch);
  font_size = size * l.scale;
  char_spacing = (l.char_pitch - advance * size) * l.scale;
  baseline = (l.line_pitch - (ascent + descent) * size) / 2 + ascent * size;

  object(kFont, std::string("<< /Type /Font /Subtype /Type0 /BaseFont /") + kFontName +
                    " /Encoding " + std::to_string(kEncoding) + " 0 R /DescendantFonts [" +
                    std::to_string(kCidFont) + " 0 R] /ToUnicode " + std::to_string(kToUnicode) +
                    " 0 R >>");
  object(kCidFont, std::string("<< /Type /Font /Subtype /CIDFontType2 /BaseFont /") + kFontName +
                       " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 "
                       ">> /FontDescriptor " +
                       std::to_string(kFontDescriptor) + " 0 R /CIDToGIDMap /Identity /DW " +
                       num(advance * 1000) + (widths.empty() ? "" : " /W [" + widths + "]") +
                       " >>");
  object(kFontDescriptor,
         std::string("<< /Type /FontDescriptor /FontName /") + kFontName + " /Flags 5 /FontBBox [" +
             std::to_string(box[0]) + " " + std::to_string(box[1]) + " " + std::to_string(box[2]) +
             " " + std::to_string(box[3]) + "] /ItalicAngle 0 /Ascent " + num(ascent * 1000) +
             " /Descent " + num(-descent * 1000) + " /CapHeight " + num(ascent * 1000) +
             " /StemV 80 /FontFile2 " + std::to_string(kFontFile) + " 0 R >>");
  stream(kFontFile, std::string_view(packed_data, packed_size),
         " /Length1 " + std::to_string(packed_size));
  stream(kEncoding,
         byte_cmap("Stelvan-CP437", "cidchar", [&](int b) { return std::to_string(glyph[b]); }),
         " /Type /CMap /CMapName /Stelvan-CP437 /CIDSystemInfo << /Registry (Adobe) /Ordering "
         "(Identity) /Supplement 0 >>");
  stream(kToUnicode, byte_cmap("Stelvan-CP437-UCS", "bfchar", [](int b) {
           return "<" + hex(cp437_to_unicode(static_cast<uint8_t>(b)), 4) + ">";
         }));
  hb_blob_destroy(packed);
  hb_face_destroy(subset);
  hb_font_destroy(font);
  hb_face_destroy(face);
  return true;
}

std::unique_ptr<PdfDocument> PdfDocument::start(const PaperSetup& paper, const Sheet& sheet,
                                                std::string& problem) {
  std::unique_ptr<PdfDocument> doc(new PdfDocument);
  doc->impl_ = std::make_unique<Impl>();
  Impl& d = *doc->impl_;
  d.layout = sheet_layout(paper, sheet);
  d.made = pdf_date(paper.made);
  d.out = "%PDF-1.4\n%\xe2\xe3\xcf\xd3\n";
  if (!d.start_font(problem)) return nullptr;
  return doc;
}

PdfDocument::~PdfDocument() {
  finish();
}

void PdfDocument::add_page(const PrintedPage& page) {
  Impl& d = *impl_;
  if (d.finished) return;
  const SheetLayout& l = d.layout;
  // Each line as one run of glyphs from its first column: a run of blanks is a move as
  // wide as its columns, and the character spacing makes each glyph's advance the
  // column pitch, so every character is at its column.
  std::string& c = d.content;
  // The size and spacing as exact as they are multiplied along a line of 256 columns.
  c = "BT\n/F1 " + num(d.font_size, 6) + " Tf\n";
  if (d.char_spacing != 0) c += num(d.char_spacing, 6) + " Tc\n";
  const double blank = l.char_pitch * l.scale / d.font_size * 1000;  // a column in the font's units
  for (size_t i = 0; i < page.lines.size(); ++i) {
    std::string_view line = page.lines[i];
    // Columns beyond the sheet's right edge are off the paper.
    line = line.substr(0, std::min(line.size(), l.columns));
    size_t at = line.find_first_not_of(' ');
    if (at == std::string_view::npos) continue;
    const double y =
        l.sheet_height - l.top - l.scale * (static_cast<double>(i) * l.line_pitch + d.baseline);
    c += "1 0 0 1 " + num(l.left + l.scale * static_cast<double>(at) * l.char_pitch) + " " +
         num(y) + " Tm [(";
    while (at != std::string_view::npos) {
      const size_t end = std::min(line.find(' ', at), line.size());
      for (char ch : line.substr(at, end - at)) {
        if (ch == '(' || ch == ')' || ch == '\\') c += '\\';
        c += ch;
      }
      at = line.find_first_not_of(' ', end);
      if (at == std::string_view::npos) break;
      c += ")" + num(-static_cast<double>(at - end) * blank) + "(";
    }
    c += ")] TJ\n";
  }
  c += "ET\n";
  const int number = ++d.pages;
  d.write_outline_due(number);
  d.stream(Impl::page_object(number) - 1, c);
  d.object(Impl::page_object(number),
           "<< /Type /Page /Parent " + std::to_string(kPageTree) + " 0 R /Contents " +
               std::to_string(Impl::page_object(number) - 1) + " 0 R >>");
}

void PdfDocument::add_outline(int level, std::string_view name) {
  impl_->outline_due.emplace_back(level, std::string(name));
}

// The outline's objects from `first_object` on: its root, then an object for each entry
// with its neighbours, its first and last child and the count of its children (top
// entries open, the others closed).
void PdfDocument::Impl::write_outline_tree(int first_object) {
  const int n = static_cast<int>(outline.size());
  std::vector<std::vector<int>> children(n + 1);  // children[n]: the top entries
  for (int i = 0; i < n; ++i) children[outline[i].parent < 0 ? n : outline[i].parent].push_back(i);
  auto ref = [&](int entry) {
    return std::to_string(entry == n ? first_object : first_object + 1 + entry) + " 0 R";
  };
  int visible = 0;
  for (int top : children[n]) visible += 1 + static_cast<int>(children[top].size());
  object(first_object, "<< /Type /Outlines /First " + ref(children[n].front()) + " /Last " +
                           ref(children[n].back()) + " /Count " + std::to_string(visible) + " >>");
  for (int i = 0; i < n; ++i) {
    const int parent = outline[i].parent < 0 ? n : outline[i].parent;
    const std::vector<int>& siblings = children[parent];
    const size_t at =
        static_cast<size_t>(std::find(siblings.begin(), siblings.end(), i) - siblings.begin());
    std::string body = "<< /Title " + text_string(outline[i].name) + " /Parent " + ref(parent) +
                       " /Dest [" + std::to_string(page_object(outline[i].page)) +
                       " 0 R /XYZ null null null]";
    if (at > 0) body += " /Prev " + ref(siblings[at - 1]);
    if (at + 1 < siblings.size()) body += " /Next " + ref(siblings[at + 1]);
    if (!children[i].empty()) {
      const int count = static_cast<int>(children[i].size());
      body += " /First " + ref(children[i].front()) + " /Last " + ref(children[i].back()) +
              " /Count " + std::to_string(parent == n ? count : -count);
    }
    object(first_object + 1 + i, body + " >>");
  }
}

void PdfDocument::finish() {
  Impl& d = *impl_;
  if (d.finished) return;
  d.finished = true;
  if (d.pages > 0) d.write_outline_due(d.pages);
  int next = Impl::page_object(d.pages) + 1;
  std::string kids;
  for (int p = 1; p <= d.pages; ++p) kids += std::to_string(Impl::page_object(p)) + " 0 R ";
  d.object(kPageTree, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(d.pages) +
                          " /MediaBox [0 0 " + num(d.layout.sheet_width) + " " +
                          num(d.layout.sheet_height) + "] /Resources << /Font << /F1 " +
                          std::to_string(kFont) + " 0 R >> >> >>");
  std::string outlines;
  if (!d.outline.empty()) {
    outlines = " /Outlines " + std::to_string(next) + " 0 R /PageMode /UseOutlines";
    d.write_outline_tree(next);
    next += 1 + static_cast<int>(d.outline.size());
  }
  d.object(kCatalog,
           "<< /Type /Catalog /Pages " + std::to_string(kPageTree) + " 0 R" + outlines + " >>");
  const int info = next++;
  d.object(info, "<< /Creator (Stelvan Full Lister) /CreationDate " + d.made +
                     (d.title.empty() ? "" : " /Title " + text_string(d.title)) + " >>");
  const size_t xref = d.written + d.out.size();
  d.out += "xref\n0 " + std::to_string(next) + "\n0000000000 65535 f \n";
  for (int i = 1; i < next; ++i) {
    char entry[24];
    std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", d.offsets[i]);
    d.out += entry;
  }
  d.out += "trailer\n<< /Size " + std::to_string(next) + " /Root " + std::to_string(kCatalog) +
           " 0 R /Info " + std::to_string(info) + " 0 R >>\nstartxref\n" + std::to_string(xref) +
           "\n%%EOF\n";
}

bool PdfDocument::failed() const {
  return impl_->failed;
}

std::string PdfDocument::take_output() {
  Impl& d = *impl_;
  d.written += d.out.size();
  std::string bytes;
  bytes.swap(d.out);
  return bytes;
}

}  // namespace stelvan
