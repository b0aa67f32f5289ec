// The PDF printer's font: DejaVu Sans Mono found through fontconfig, its glyphs and
// metrics read through harfbuzz, and the font file cut down to the glyphs a document
// used.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace stelvan {

class PdfFont {
 public:
  // The font, when fontconfig gives a monospaced one with a glyph for every printable
  // byte of code page 437; nullptr with the reason in `problem` otherwise.
  static std::unique_ptr<PdfFont> load(std::string& problem);
  ~PdfFont();
  PdfFont(const PdfFont&) = delete;
  PdfFont& operator=(const PdfFont&) = delete;

  // The glyph of a printable code page 437 byte (0, the missing glyph, for the others).
  uint32_t glyph(uint8_t byte) const { return glyph_of_[byte]; }
  // The advance of every glyph, and the height above and depth below the baseline, as
  // parts of the font size.
  double advance() const { return advance_; }
  double ascent() const { return ascent_; }
  double descent() const { return descent_; }
  // The box every glyph fits in (x and y least, x and y most), in thousandths of the
  // font size.
  const std::array<int, 4>& box() const { return box_; }
  // The font's PostScript name ("DejaVuSansMono").
  const std::string& name() const { return name_; }
  // The font file with only `glyphs` (and the missing glyph), their numbers in it in
  // `renumbered` (one for each of `glyphs`); false when it cannot be made.
  bool subset(const std::vector<uint32_t>& glyphs, std::string& file,
              std::vector<uint32_t>& renumbered) const;

 private:
  PdfFont() = default;
  struct Face;
  std::unique_ptr<Face> face_;
  std::array<uint32_t, 256> glyph_of_{};
  double advance_ = 0;
  double ascent_ = 0;
  double descent_ = 0;
  std::array<int, 4> box_{};
  std::string name_;
};

}  // namespace stelvan
