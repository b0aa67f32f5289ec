// The PDF printer's document: the pages' text written as PDF text operators into a
// spool file as they come, then the document's objects made and written by qpdf, the
// page texts handed to it from the spool.
#include "printers/pdf_document.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <qpdf/Pipeline.hh>
#include <qpdf/Pl_Flate.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFWriter.hh>
#include <stdexcept>
#include <vector>

#include "platform/codepage.h"
#include "platform/spool_file.h"
#include "printers/pdf/pdf_font.h"

namespace stelvan {

namespace {

constexpr int kMaxPageInches = 200;
constexpr int kMaxLinesPerInch = 72;  // lines a point apart
constexpr size_t kOutputPart = 1 << 20;
constexpr const char* kCreator = "Stelvan Full Lister 0.67";

// Where a page's text is in the spool file.
struct SpooledPage {
  uint64_t at = 0;
  uint32_t size = 0;
};

// An outline entry: its level, its title (UTF-8) and its page (from 0).
struct OutlineEntry {
  int level = 1;
  std::string title;
  size_t page = 0;
};

// A link from a line of a page (from 0) to the page of an outline entry.
struct IncludeLink {
  size_t page = 0;
  int line = 0;
  size_t entry = 0;
};

// A number of thousandths as PDF writes it: "-12.5", "3", "0.004".
void append_thousandths(std::string& out, long long value) {
  if (value < 0) {
    out += '-';
    value = -value;
  }
  char digits[24];
  int n = std::snprintf(digits, sizeof digits, "%lld", value / 1000);
  out.append(digits, static_cast<size_t>(n));
  if (long long part = value % 1000; part != 0) {
    char frac[4] = {static_cast<char>('0' + part / 100), static_cast<char>('0' + part / 10 % 10),
                    static_cast<char>('0' + part % 10), 0};
    size_t len = 3;
    while (frac[len - 1] == '0') --len;
    out += '.';
    out.append(frac, len);
  }
}

std::string number(double value, int decimals) {
  char text[48];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  std::string s = text;
  if (s.find('.') != std::string::npos) {
    s.erase(s.find_last_not_of('0') + 1);
    if (s.back() == '.') s.pop_back();
  }
  return s == "-0" ? "0" : s;
}

// The date PDF metadata takes.
std::string pdf_date(const ClockReading& r) {
  char text[32];
  std::snprintf(text, sizeof text, "D:%04d%02d%02d%02d%02d%02d", r.year, r.month, r.day, r.hour,
                r.minute, r.second);
  return text;
}

// The spool file as qpdf's output.
class SpoolOutput : public Pipeline {
 public:
  explicit SpoolOutput(SpoolFile& spool) : Pipeline("spool", nullptr), spool_(spool) {}
  void write(unsigned char const* data, size_t length) override {
    if (!spool_.append(reinterpret_cast<const char*>(data), length))
      throw std::runtime_error("the spool file cannot be written");
  }
  void finish() override {}

 private:
  SpoolFile& spool_;
};

// The pages' texts, read back from the spool file as qpdf writes each page's stream.
// The streams are made in page order, so their object numbers rise with the pages and
// a stream's page is the place of its number among them.
class SpooledPages : public QPDFObjectHandle::StreamDataProvider {
 public:
  SpooledPages(const SpoolFile& spool, const std::vector<SpooledPage>& pages)
      : spool_(spool), pages_(pages) {
    stream_of_.reserve(pages.size());
  }
  void add(QPDFObjGen stream) { stream_of_.push_back(stream.getObj()); }
  void provideStreamData(QPDFObjGen const& og, Pipeline* pipeline) override {
    auto at = std::lower_bound(stream_of_.begin(), stream_of_.end(), og.getObj());
    if (at == stream_of_.end() || *at != og.getObj())
      throw std::runtime_error("a page's text is not in the spool file");
    const SpooledPage& p = pages_[static_cast<size_t>(at - stream_of_.begin())];
    buffer_.resize(p.size);
    if (!spool_.read_at(p.at, buffer_.data(), p.size))
      throw std::runtime_error("the spool file cannot be read");
    pipeline->write(reinterpret_cast<unsigned char const*>(buffer_.data()), buffer_.size());
    pipeline->finish();
  }

 private:
  const SpoolFile& spool_;
  const std::vector<SpooledPage>& pages_;
  std::vector<int> stream_of_;  // the object number of each page's stream, rising
  std::string buffer_;
};

// The ToUnicode map of the codes used: each the code page 437 byte whose glyph it shows.
std::string unicode_map(const std::array<bool, 256>& used) {
  std::vector<uint8_t> codes;
  for (int b = 0; b < 256; ++b)
    if (used[b]) codes.push_back(static_cast<uint8_t>(b));
  std::string map =
      "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
      "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
      "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
      "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
  for (size_t i = 0; i < codes.size(); i += 100) {
    const size_t n = std::min<size_t>(100, codes.size() - i);
    map += std::to_string(n) + " beginbfchar\n";
    for (size_t k = i; k < i + n; ++k) {
      char entry[20];
      std::snprintf(entry, sizeof entry, "<%04X> <%04X>\n", codes[k],
                    static_cast<unsigned>(cp437_to_unicode(codes[k])));
      map += entry;
    }
    map += "endbfchar\n";
  }
  return map + "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
}

}  // namespace

// What a document holds while it is made.
struct QpdfDocumentState {
  std::unique_ptr<PdfFont> font;
  SheetLayout layout;
  PaperSetup paper;
  double baseline = 0;    // below the top of a line, before scaling
  std::string page_head;  // each page's text object opens with the font and its spacing
  std::string width;      // the glyphs' advance in thousandths of the font size
  SpoolFile spool;
  std::vector<SpooledPage> pages;
  std::array<bool, 256> used{};  // the bytes shown on some page
  std::string text;              // a page's text, its storage kept from page to page
  std::vector<std::pair<int, std::string>> outline_due;  // entries for the next page
  std::vector<OutlineEntry> outline;
  std::vector<IncludeLink> links;
  bool finished = false;
  bool failed = false;
  uint64_t output_at = 0;  // the next byte of the document to be taken, in the spool

  // The outline entries due, at `page` (from 0).
  void place_outline(size_t page);
  // Writes the whole document after the pages' texts in the spool file.
  void write_document();
  // The pages' resources: the font, cut down to the glyphs used.
  QPDFObjectHandle font_resources(QPDF& pdf) const;
  // The include lines' links on their pages, and the outline.
  void add_links(QPDF& pdf, const QPDFObjectHandle& kids) const;
  void add_outline(QPDF& pdf, const QPDFObjectHandle& kids) const;
};

namespace {

QPDFObjectHandle name(const std::string& n) {
  return QPDFObjectHandle::newName(n);
}

// A page (from 0) of the page tree's kids.
QPDFObjectHandle page_at(QPDFObjectHandle kids, size_t page) {
  return kids.getArrayItem(static_cast<int>(page));
}

// The place a link or an outline entry leads to: the top of a page.
QPDFObjectHandle destination(const QPDFObjectHandle& page) {
  using Obj = QPDFObjectHandle;
  return Obj::newArray({page, name("/XYZ"), Obj::newNull(), Obj::newNull(), Obj::newInteger(0)});
}

}  // namespace

// The PDF document on qpdf.
class QpdfDocument final : public PdfDocument {
 public:
  int page_length() const override;
  void add_page(const PrintedPage& page) override;
  void add_outline(int level, std::string_view name) override;
  void drop_outline() override;
  void add_link(int page, int line) override;
  void finish() override;
  bool failed() const override;
  std::string take_output() override;

  QpdfDocumentState state;
};

void QpdfDocumentState::place_outline(size_t page) {
  for (auto& [wanted, name] : outline_due) {
    // A level deeper than one below the last entry hangs beneath that entry.
    const int last = outline.empty() ? 0 : outline.back().level;
    const int level = std::clamp(wanted, 1, last + 1);
    outline.push_back({level, cp437_text_to_utf8(name), page});
  }
  outline_due.clear();
}

QPDFObjectHandle QpdfDocumentState::font_resources(QPDF& pdf) const {
  using Obj = QPDFObjectHandle;
  // The font: the glyphs used, cut out of the font file, each code (a code page 437
  // byte) mapped to its glyph in the cut font.
  std::vector<uint32_t> glyphs;
  for (int b = 0; b < 256; ++b)
    if (used[b]) glyphs.push_back(font->glyph(static_cast<uint8_t>(b)));
  std::vector<uint32_t> renumbered;
  std::string font_file;
  if (!font->subset(glyphs, font_file, renumbered))
    throw std::runtime_error("the font cannot be cut down");
  std::string glyph_map(512, '\0');
  uint32_t tag_seed = 2166136261u;
  for (int b = 0, k = 0; b < 256; ++b) {
    tag_seed = (tag_seed ^ static_cast<uint32_t>(used[b] ? b + 1 : 0)) * 16777619u;
    if (!used[b]) continue;
    const uint32_t glyph = renumbered[static_cast<size_t>(k++)];
    glyph_map[2 * static_cast<size_t>(b)] = static_cast<char>(glyph >> 8);
    glyph_map[2 * static_cast<size_t>(b) + 1] = static_cast<char>(glyph & 0xFF);
  }
  // A subset's name begins with six capitals of its own.
  std::string base = "AAAAAA+" + font->name();
  for (size_t i = 0; i < 6; ++i, tag_seed /= 26) base[i] = static_cast<char>('A' + tag_seed % 26);

  Obj file = Obj::newStream(&pdf, font_file);
  file.getDict().replaceKey("/Length1", Obj::newInteger(static_cast<long long>(font_file.size())));
  const std::array<int, 4>& box = font->box();
  Obj descriptor = Obj::newDictionary();
  descriptor.replaceKey("/Type", name("/FontDescriptor"));
  descriptor.replaceKey("/FontName", name("/" + base));
  descriptor.replaceKey("/Flags", Obj::newInteger(5));  // fixed pitch, symbolic
  descriptor.replaceKey("/FontBBox",
                        Obj::newArray({Obj::newInteger(box[0]), Obj::newInteger(box[1]),
                                       Obj::newInteger(box[2]), Obj::newInteger(box[3])}));
  descriptor.replaceKey("/ItalicAngle", Obj::newInteger(0));
  descriptor.replaceKey("/Ascent", Obj::newInteger(std::lround(font->ascent() * 1000)));
  descriptor.replaceKey("/Descent", Obj::newInteger(-std::lround(font->descent() * 1000)));
  descriptor.replaceKey("/CapHeight", Obj::newInteger(box[3]));
  descriptor.replaceKey("/StemV", Obj::newInteger(80));
  descriptor.replaceKey("/FontFile2", file);
  Obj system = Obj::newDictionary();
  system.replaceKey("/Registry", Obj::newString("Adobe"));
  system.replaceKey("/Ordering", Obj::newString("Identity"));
  system.replaceKey("/Supplement", Obj::newInteger(0));
  Obj cid_font = Obj::newDictionary();
  cid_font.replaceKey("/Type", name("/Font"));
  cid_font.replaceKey("/Subtype", name("/CIDFontType2"));
  cid_font.replaceKey("/BaseFont", name("/" + base));
  cid_font.replaceKey("/CIDSystemInfo", system);
  cid_font.replaceKey("/FontDescriptor", pdf.makeIndirectObject(descriptor));
  cid_font.replaceKey("/DW", Obj::parse(width));
  cid_font.replaceKey("/CIDToGIDMap", Obj::newStream(&pdf, glyph_map));
  Obj type0 = Obj::newDictionary();
  type0.replaceKey("/Type", name("/Font"));
  type0.replaceKey("/Subtype", name("/Type0"));
  type0.replaceKey("/BaseFont", name("/" + base));
  type0.replaceKey("/Encoding", name("/Identity-H"));
  type0.replaceKey("/DescendantFonts", Obj::newArray({pdf.makeIndirectObject(cid_font)}));
  type0.replaceKey("/ToUnicode", Obj::newStream(&pdf, unicode_map(used)));
  Obj fonts = Obj::newDictionary();
  fonts.replaceKey("/F1", pdf.makeIndirectObject(type0));
  Obj resources = Obj::newDictionary();
  resources.replaceKey("/Font", fonts);
  return resources;
}

void QpdfDocumentState::add_links(QPDF& pdf, const QPDFObjectHandle& kids) const {
  using Obj = QPDFObjectHandle;
  const SheetLayout& l = layout;
  // Each include line followed: its whole line on the page is the link.
  const double width_points =
      l.scale * l.char_pitch *
      static_cast<double>(std::min(static_cast<size_t>(std::max(paper.page_width, 1)), l.columns));
  for (const IncludeLink& link : links) {
    if (link.page >= pages.size() || link.entry >= outline.size()) continue;
    const double top = l.sheet_height - (l.top + l.scale * link.line * l.line_pitch);
    Obj annotation = Obj::newDictionary();
    annotation.replaceKey("/Type", name("/Annot"));
    annotation.replaceKey("/Subtype", name("/Link"));
    annotation.replaceKey(
        "/Rect",
        Obj::newArray({Obj::parse(number(l.left, 3)),
                       Obj::parse(number(top - l.scale * l.line_pitch, 3)),
                       Obj::parse(number(l.left + width_points, 3)), Obj::parse(number(top, 3))}));
    annotation.replaceKey(
        "/Border", Obj::newArray({Obj::newInteger(0), Obj::newInteger(0), Obj::newInteger(0)}));
    annotation.replaceKey("/Dest", destination(page_at(kids, outline[link.entry].page)));
    Obj page = page_at(kids, link.page);
    if (!page.hasKey("/Annots")) page.replaceKey("/Annots", Obj::newArray());
    page.getKey("/Annots").appendItem(pdf.makeIndirectObject(annotation));
  }
}

void QpdfDocumentState::add_outline(QPDF& pdf, const QPDFObjectHandle& kids) const {
  using Obj = QPDFObjectHandle;
  if (outline.empty()) return;
  // Each entry beneath the last one of the level above, every level open.
  Obj root = pdf.makeIndirectObject(Obj::newDictionary());
  root.replaceKey("/Type", name("/Outlines"));
  std::vector<Obj> parents = {root};
  std::vector<long long> counts = {0};  // the entries beneath each of `parents`
  auto close_level = [&] {
    parents.back().replaceKey("/Count", Obj::newInteger(counts.back()));
    const long long below = counts.back();
    parents.pop_back();
    counts.pop_back();
    counts.back() += below;
  };
  for (const OutlineEntry& e : outline) {
    while (static_cast<int>(parents.size()) > e.level) close_level();
    Obj item = pdf.makeIndirectObject(Obj::newDictionary());
    item.replaceKey("/Title", Obj::newUnicodeString(e.title));
    item.replaceKey("/Dest", destination(page_at(kids, e.page)));
    Obj parent = parents.back();
    item.replaceKey("/Parent", parent);
    if (parent.hasKey("/Last")) {
      Obj before = parent.getKey("/Last");
      before.replaceKey("/Next", item);
      item.replaceKey("/Prev", before);
    } else {
      parent.replaceKey("/First", item);
    }
    parent.replaceKey("/Last", item);
    ++counts.back();
    parents.push_back(item);
    counts.push_back(0);
  }
  while (parents.size() > 1) close_level();
  root.replaceKey("/Count", Obj::newInteger(counts.back()));
  pdf.getRoot().replaceKey("/Outlines", root);
  // With more than one entry the viewer opens the outline beside the pages.
  if (outline.size() >= 2) pdf.getRoot().replaceKey("/PageMode", name("/UseOutlines"));
}

void QpdfDocumentState::write_document() {
  using Obj = QPDFObjectHandle;
  QPDF pdf;
  pdf.emptyPDF();
  const SheetLayout& l = layout;
  Obj media_box =
      Obj::newArray({Obj::newInteger(0), Obj::newInteger(0), Obj::parse(number(l.sheet_width, 3)),
                     Obj::parse(number(l.sheet_height, 3))});

  // The pages, their texts read from the spool as they are written.
  Obj tree = pdf.getRoot().getKey("/Pages");
  auto texts = std::make_shared<SpooledPages>(spool, pages);
  Obj kids = Obj::newArray();
  const Obj page_type = name("/Page");
  const Obj no_filter = Obj::newNull();
  for (size_t i = 0; i < pages.size(); ++i) {
    Obj contents = Obj::newStream(&pdf);
    contents.replaceStreamData(texts, no_filter, no_filter);
    texts->add(contents.getObjGen());
    Obj page = Obj::newDictionary();
    page.replaceKey("/Type", page_type);
    page.replaceKey("/Parent", tree);
    page.replaceKey("/Contents", contents);
    kids.appendItem(pdf.makeIndirectObject(page));
  }
  // Every page inherits its size and its font from the page tree.
  tree.replaceKey("/MediaBox", media_box);
  tree.replaceKey("/Resources", font_resources(pdf));
  tree.replaceKey("/Kids", kids);
  tree.replaceKey("/Count", Obj::newInteger(static_cast<long long>(pages.size())));

  add_links(pdf, kids);
  add_outline(pdf, kids);

  // The document is titled after its first file.
  Obj info = Obj::newDictionary();
  if (auto first = std::find_if(outline.begin(), outline.end(),
                                [](const OutlineEntry& e) { return e.level == 1; });
      first != outline.end())
    info.replaceKey("/Title", Obj::newUnicodeString(first->title));
  info.replaceKey("/Creator", Obj::newString(kCreator));
  info.replaceKey("/CreationDate", Obj::newString(pdf_date(paper.made)));
  pdf.getTrailer().replaceKey("/Info", pdf.makeIndirectObject(info));

  output_at = spool.size();
  SpoolOutput out(spool);
  // Quick compression: the pages' text is made of few words, repeated.
  Pl_Flate::setCompressionLevel(3);
  QPDFWriter writer(pdf);
  writer.setOutputPipeline(&out);
  writer.setObjectStreamMode(qpdf_o_generate);
  writer.setDeterministicID(true);
  writer.write();
}

}  // namespace stelvan

// The printer module's one entry: a new document, as PdfDocument::start describes it.
extern "C" __attribute__((visibility("default"))) stelvan::PdfDocument* stelvan_start_pdf_document(
    const stelvan::PaperSetup& paper, const stelvan::Sheet& sheet, std::string& problem) {
  using namespace stelvan;
  // A PDF page is at most 200 inches on a side, and lines closer than a point apart
  // cannot be read: settings beyond these are brought within them for the document.
  PaperSetup page = paper;
  page.lines_per_inch = std::clamp(paper.lines_per_inch, 1, kMaxLinesPerInch);
  page.page_length = std::clamp(paper.page_length, 1, kMaxPageInches * page.lines_per_inch);
  if (page.lines_per_inch != paper.lines_per_inch || page.page_length != paper.page_length)
    problem = "the PDF pages have " + std::to_string(page.page_length) + " lines at " +
              std::to_string(page.lines_per_inch) +
              " lines per inch (at most 200 inches a page, 72 lines an inch)";
  std::unique_ptr<PdfFont> font = PdfFont::load(problem);
  if (!font) return nullptr;
  auto doc = std::make_unique<QpdfDocument>();
  QpdfDocumentState& d = doc->state;
  if (!d.spool.open()) {
    problem = "the PDF document cannot be made: no spool file in the temporary folder";
    return nullptr;
  }
  d.paper = page;
  const SheetLayout& l = d.layout = sheet_layout(page, sheet);
  // The glyphs as wide as the character pitch, but never taller than the line pitch;
  // where they are narrower, the character spacing makes up the difference.
  const double size = std::min(l.char_pitch / font->advance(), l.line_pitch);
  d.baseline =
      (l.line_pitch - (font->ascent() + font->descent()) * size) / 2 + font->ascent() * size;
  // Readers take the default width as a whole number.
  d.width = std::to_string(std::lround(font->advance() * 1000));
  const std::string font_size = number(size * l.scale, 6);
  const double spacing = l.char_pitch * l.scale - std::stod(d.width) / 1000 * std::stod(font_size);
  d.page_head = "BT\n/F1 " + font_size + " Tf\n";
  if (std::abs(spacing) >= 5e-7) d.page_head += number(spacing, 6) + " Tc\n";
  d.font = std::move(font);
  return doc.release();
}

namespace stelvan {

int QpdfDocument::page_length() const {
  return state.paper.page_length;
}

void QpdfDocument::add_page(const PrintedPage& page) {
  QpdfDocumentState& d = state;
  if (d.finished) return;
  const SheetLayout& l = d.layout;
  // One text object; each line placed by one move from the last line's start, its
  // glyphs (the blanks between them too) shown at the character pitch by one string of
  // two-byte codes, the code page 437 bytes themselves. Leading blanks are left out.
  std::string& t = d.text;
  t = d.page_head;
  long long x0 = 0, y0 = 0;
  for (size_t i = 0; i < page.lines.size(); ++i) {
    std::string_view line = page.lines[i];
    // Columns beyond the sheet's right edge are off the paper.
    line = line.substr(0, std::min(line.size(), l.columns));
    const size_t first = line.find_first_not_of(' ');
    if (first == std::string_view::npos) continue;
    line = line.substr(0, line.find_last_not_of(' ') + 1);
    const long long x =
        std::llround((l.left + l.scale * static_cast<double>(first) * l.char_pitch) * 1000);
    const long long y =
        std::llround((l.sheet_height -
                      (l.top + l.scale * (static_cast<double>(i) * l.line_pitch + d.baseline))) *
                     1000);
    append_thousandths(t, x - x0);
    t += ' ';
    append_thousandths(t, y - y0);
    t += " Td(";
    x0 = x;
    y0 = y;
    for (size_t column = first; column < line.size(); ++column) {
      const char byte = line[column];
      d.used[static_cast<uint8_t>(byte)] = true;
      t += '\0';
      if (byte == '(' || byte == ')' || byte == '\\') t += '\\';
      t += byte;
    }
    t += ")Tj\n";
  }
  t += "ET\n";
  d.place_outline(d.pages.size());
  d.pages.push_back({d.spool.size(), static_cast<uint32_t>(t.size())});
  if (!d.spool.append(t.data(), t.size())) d.failed = true;
}

void QpdfDocument::add_outline(int level, std::string_view name) {
  state.outline_due.emplace_back(level, std::string(name));
}

void QpdfDocument::drop_outline() {
  QpdfDocumentState& d = state;
  if (!d.outline_due.empty())
    d.outline_due.pop_back();
  else if (!d.outline.empty())
    d.outline.pop_back();
  else
    return;
  const size_t gone = d.outline.size() + d.outline_due.size();
  d.links.erase(std::remove_if(d.links.begin(), d.links.end(),
                               [gone](const IncludeLink& link) { return link.entry == gone; }),
                d.links.end());
}

void QpdfDocument::add_link(int page, int line) {
  QpdfDocumentState& d = state;
  if (page >= 1)
    d.links.push_back(
        {static_cast<size_t>(page - 1), line, d.outline.size() + d.outline_due.size()});
}

void QpdfDocument::finish() {
  QpdfDocumentState& d = state;
  if (d.finished) return;
  d.finished = true;
  if (!d.pages.empty()) d.place_outline(d.pages.size() - 1);
  if (d.failed) return;
  try {
    d.write_document();
  } catch (const std::exception&) {
    d.failed = true;
  }
}

bool QpdfDocument::failed() const {
  return state.failed;
}

std::string QpdfDocument::take_output() {
  QpdfDocumentState& d = state;
  std::string part;
  if (!d.finished || d.failed || d.output_at >= d.spool.size()) return part;
  part.resize(static_cast<size_t>(std::min<uint64_t>(kOutputPart, d.spool.size() - d.output_at)));
  if (!d.spool.read_at(d.output_at, part.data(), part.size())) {
    d.failed = true;
    return {};
  }
  d.output_at += part.size();
  return part;
}

}  // namespace stelvan
