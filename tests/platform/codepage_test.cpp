// The code page 437 table: known glyphs, UTF-8 forms, the reverse look-up, and the upper
// half against the C library's own conversion table.
#include "platform/codepage.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <set>

namespace stelvan {
namespace {

TEST(Codepage, KnownGlyphs) {
  struct Glyph {
    uint8_t byte;
    const char* utf8;
  };
  const Glyph glyphs[] = {
      {0x00, " "}, {0x01, "☺"}, {0x0D, "♪"}, {0x1F, "▼"}, {0x20, " "},      {0x41, "A"},
      {0x7F, "⌂"}, {0x80, "Ç"}, {0xB3, "│"}, {0xC4, "─"}, {0xC5, "┼"},      {0xC9, "╔"},
      {0xDB, "█"}, {0xE1, "ß"}, {0xF0, "≡"}, {0xFE, "■"}, {0xFF, "\u00A0"},
  };
  for (const Glyph& g : glyphs) EXPECT_EQ(cp437_to_utf8(g.byte), g.utf8) << int(g.byte);
  EXPECT_EQ(cp437_to_unicode(0xC5), U'\u253C');
  EXPECT_EQ(cp437_text_to_utf8("\xDA\xC4\xBF ok"), "┌─┐ ok");
}

TEST(Codepage, EveryByteHasItsOwnGlyphAndComesBack) {
  std::set<char32_t> seen;
  for (int b = 0; b < 256; ++b) {
    char32_t g = cp437_to_unicode(static_cast<uint8_t>(b));
    // Byte 0 shows as a blank, just as byte 32 does, so it is kept out of the uniqueness check and
    // comes back as 32. Byte 255 is the no-break space, a code point of its own, and so returns as
    // itself.
    if (b != 0) {
      EXPECT_TRUE(seen.insert(g).second) << "byte " << b << " repeats a glyph";
    }
    auto back = unicode_to_cp437(g);
    ASSERT_TRUE(back.has_value()) << b;
    EXPECT_EQ(*back, b == 0 ? 32 : b);
  }
  EXPECT_FALSE(unicode_to_cp437(U'\u20AC').has_value());  // euro sign
  // The look-up goes by glyph: byte 7 has a picture of its own, so the control code U+0007 leads
  // to no byte.
  EXPECT_FALSE(unicode_to_cp437(U'\u0007').has_value());
}

TEST(Codepage, Utf8FormsDecodeToTheGlyph) {
  for (int b = 0; b < 256; ++b) {
    const std::string& s = cp437_to_utf8(static_cast<uint8_t>(b));
    ASSERT_FALSE(s.empty());
    // The inner cast matters where char is signed: without it a byte such as 0xC3 would widen to a
    // huge value and spoil the masks and shifts.
    auto u = [&](size_t i) { return static_cast<char32_t>(static_cast<uint8_t>(s[i])); };
    char32_t decoded = 0;
    if (s.size() == 1) decoded = u(0);
    // Ç is C3 87: 3 << 6 plus 7 gives 0xC7. In the same way ┼, E2 94 BC, gives 0x253C below. A
    // text of any other length leaves decoded at 0, and the comparison fails.
    if (s.size() == 2) decoded = ((u(0) & 0x1F) << 6) | (u(1) & 0x3F);
    if (s.size() == 3) decoded = ((u(0) & 0x0F) << 12) | ((u(1) & 0x3F) << 6) | (u(2) & 0x3F);
    EXPECT_EQ(decoded, cp437_to_unicode(static_cast<uint8_t>(b))) << b;
  }
}

TEST(Codepage, UpperHalfMatchesTheSystemTable) {
  iconv_t cd = iconv_open("UTF-32LE", "IBM437");
  if (cd == reinterpret_cast<iconv_t>(-1)) GTEST_SKIP() << "no IBM437 conversion on this host";
  // Only the upper half is compared, because the system's table has control codes where this one
  // has pictures, as at byte 1.
  for (int b = 128; b < 256; ++b) {
    char in = static_cast<char>(b);
    unsigned char out[4] = {};
    char* inp = &in;
    char* outp = reinterpret_cast<char*>(out);
    // iconv moves the pointers and counts down what is left, so all four are set afresh for each
    // byte.
    size_t in_left = 1;
    size_t out_left = 4;
    ASSERT_NE(iconv(cd, &inp, &in_left, &outp, &out_left), static_cast<size_t>(-1)) << b;
    // The low byte comes first. The top byte is widened before its shift, since as a plain int it
    // could run into the sign bit.
    char32_t want = out[0] | (out[1] << 8) | (out[2] << 16) | (static_cast<char32_t>(out[3]) << 24);
    EXPECT_EQ(cp437_to_unicode(static_cast<uint8_t>(b)), want) << "byte " << b;
  }
  iconv_close(cd);
}

TEST(Codepage, Utf8TextsBecomeCodePage437Bytes) {
  struct Case {
    const char* utf8;
    const char* cp437;
  };
  // A well-formed character without a code page 437 byte gives one "?" however long it is, so the
  // four-byte one gives "?!". The over-long slash and the surrogate give one "?" for each of their
  // bytes. Literals are split where the next letter, such as "e", would be read as part of the hex
  // escape.
  const Case cases[] = {
      {"plain ASCII 1-2", "plain ASCII 1-2"},
      {"gr\xc3\xbc\xc3\x9f"
       "e",
       "gr\x81\xe1"
       "e"},                                                     // ü ß
      {"\xc3\x84rger \xc3\xb1 \xc3\xa9", "\x8Erger \xa4 \x82"},  // Ä ñ é
      {"\xe2\x94\x80\xce\xb1", "\xc4\xe0"},                      // box line, alpha
      {"\xe2\x82\xac"
       "5",
       "?5"},                       // the euro sign is missing
      {"\xf0\x9f\x98\x80!", "?!"},  // four bytes, missing
      {"caf\xe9", "caf?"},          // Latin-1, not UTF-8
      {"\xc3", "?"},                // cut short
      {"\xc0\xaf", "??"},           // over-long slash
      {"\xed\xa0\x80", "???"},      // a surrogate
  };
  for (const Case& k : cases) EXPECT_EQ(utf8_to_cp437(k.utf8, '?'), k.cp437) << k.utf8;
}

TEST(Codepage, UpperCaseAndLettersOfCodePage437) {
  // The two arrays pair by index, so a new letter needs its capital at the same place: 132 (ä)
  // goes with 142 (Ä).
  const uint8_t small[] = {'a', 'z', 132, 148, 129, 130, 164, 134, 135};
  const uint8_t capital[] = {'A', 'Z', 142, 153, 154, 144, 165, 143, 128};
  for (size_t i = 0; i < sizeof small; ++i) EXPECT_EQ(cp437_upper(small[i]), capital[i]);
  // Letters without a capital in the code page, such as 160 (á) and 225 (ß), stay as they are.
  for (uint8_t same : {uint8_t{'A'}, uint8_t{'1'}, uint8_t{160}, uint8_t{225}, uint8_t{255}})
    EXPECT_EQ(cp437_upper(same), same);
  for (int b = 0; b < 256; ++b) {
    char32_t g = cp437_to_unicode(static_cast<uint8_t>(b));
    // The letters are the bytes above 127 whose glyphs are letters (from Ç to Ü, ƒ,
    // á to º, and the Greek letters), and no others.
    bool letter = b >= 128 && ((g >= 0xC0 && g <= 0x24F && g != 0xD7 && g != 0xF7) ||
                               (g >= 0x370 && g <= 0x3FF) || g == 0xAA || g == 0xBA || g == 0xB5);
    // ASCII letters count as no letter here: 'A' must give false.
    EXPECT_EQ(cp437_is_letter(static_cast<uint8_t>(b)), letter) << b;
  }
}

}  // namespace
}  // namespace stelvan
