// The code page 437 glyph table and its UTF-8 forms, built once.
#include "platform/codepage.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace stelvan {

namespace {

constexpr std::array<char32_t, 256> kGlyphs = {
    // 0-31: the pictures DOS shows for control codes (0 shows as a blank).
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  //
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,  //
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  //
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,  //
    // 32-126: ASCII; 127 the house.
    0x20, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x28, 0x29, 0x2A, 0x2B, 0x2C, 0x2D, 0x2E, 0x2F,
    0x30, 0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F,
    0x40, 0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4A, 0x4B, 0x4C, 0x4D, 0x4E, 0x4F,
    0x50, 0x51, 0x52, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5A, 0x5B, 0x5C, 0x5D, 0x5E, 0x5F,
    0x60, 0x61, 0x62, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6A, 0x6B, 0x6C, 0x6D, 0x6E, 0x6F,
    0x70, 0x71, 0x72, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7A, 0x7B, 0x7C, 0x7D, 0x7E,
    0x2302,
    // 128-175: accented letters, currency, punctuation.
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  //
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  //
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  //
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  //
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  //
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  //
    // 176-223: shades, box drawing, blocks.
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  //
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  //
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  //
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  //
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  //
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  //
    // 224-255: Greek letters and mathematical signs; 255 is the no-break space.
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  //
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  //
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  //
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  //
};

struct Tables {
  std::array<std::string, 256> utf8;
  // The same as bytes padded to four, and their number, for copies without a call.
  std::array<std::array<char, 4>, 256> utf8_bytes;
  std::array<uint8_t, 256> utf8_length;
  // (glyph, byte) sorted by glyph, for the reverse look-up.
  std::array<std::pair<char32_t, uint8_t>, 256> by_glyph;
};

const Tables& tables() {
  static const Tables t = [] {
    Tables out;
    for (int b = 0; b < 256; ++b) {
      out.utf8[b] = utf8_encode(kGlyphs[b]);
      out.utf8_bytes[b] = {};
      out.utf8[b].copy(out.utf8_bytes[b].data(), 4);
      out.utf8_length[b] = static_cast<uint8_t>(out.utf8[b].size());
      out.by_glyph[b] = {kGlyphs[b], static_cast<uint8_t>(b)};
    }
    // The blank belongs to byte 32, not byte 0: sort byte 32 first among equal glyphs.
    std::sort(out.by_glyph.begin(), out.by_glyph.end(), [](const auto& a, const auto& b) {
      if (a.first != b.first) return a.first < b.first;
      return (a.second == 32) > (b.second == 32);
    });
    return out;
  }();
  return t;
}

}  // namespace

char32_t cp437_to_unicode(uint8_t byte) {
  return kGlyphs[byte];
}

const std::string& cp437_to_utf8(uint8_t byte) {
  return tables().utf8[byte];
}

std::string cp437_text_to_utf8(std::string_view bytes) {
  std::string out;
  append_cp437_as_utf8(bytes, out);
  return out;
}

std::string masked_host_name(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  for (char ch : name) {
    auto b = static_cast<uint8_t>(ch);
    if (b < 32 || b == 127)
      out += cp437_to_utf8(b);
    else
      out += ch;
  }
  return out;
}

void append_cp437_as_utf8(std::string_view bytes, std::string& out) {
  constexpr uint64_t kOnes = 0x0101010101010101;
  constexpr uint64_t kTops = 0x8080808080808080;
  // A slice at a time through a buffer: at most three bytes a glyph, and room for the
  // four that each glyph's copy writes.
  constexpr size_t kSlice = 256;
  std::array<char, 3 * kSlice + 1> buffer;
  for (size_t from = 0; from < bytes.size(); from += kSlice) {
    const size_t end = std::min(bytes.size(), from + kSlice);
    char* p = buffer.data();
    size_t i = from;
    while (i < end) {
      // Eight bytes 32 to 126 (ASCII) copied at once: a byte below 32 (borrowing),
      // above 127 (its top bit) or 127 (carrying) sets a top bit; a borrow or carry
      // comes only from such a byte. Otherwise the eight go one by one.
      size_t single = std::min(end, i + 8);
#if defined(__SSE2__)
      // Sixteen at once where the processor allows: as signed bytes, those below 32 and
      // above 127 are less than 32.
      if (i + 16 <= end) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes.data() + i));
        __m128i other = _mm_or_si128(_mm_cmplt_epi8(v, _mm_set1_epi8(32)),
                                     _mm_cmpeq_epi8(v, _mm_set1_epi8(127)));
        if (_mm_movemask_epi8(other) == 0) {
          _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
          p += 16;
          i += 16;
          continue;
        }
      } else if (end - from >= 16) {
        // The last bytes of the slice: the sixteen that end it, when they are all ASCII,
        // stored over the copies of those before i (ASCII too, so copied as they are).
        const size_t back = i - (end - 16);
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes.data() + end - 16));
        __m128i other = _mm_or_si128(_mm_cmplt_epi8(v, _mm_set1_epi8(32)),
                                     _mm_cmpeq_epi8(v, _mm_set1_epi8(127)));
        if (_mm_movemask_epi8(other) == 0) {
          _mm_storeu_si128(reinterpret_cast<__m128i*>(p - back), v);
          p += end - i;
          break;
        }
      }
#endif
      if (i + 8 <= end) {
        uint64_t w = 0;
        std::memcpy(&w, bytes.data() + i, 8);
        if ((((w - 32 * kOnes) | w | (w + kOnes)) & kTops) == 0) {
          std::memcpy(p, &w, 8);
          p += 8;
          i += 8;
          continue;
        }
      }
      // The table is looked up only here: a line of ASCII needs none.
      const Tables& t = tables();
      for (; i < single; ++i) {
        auto b = static_cast<uint8_t>(bytes[i]);
        std::memcpy(p, t.utf8_bytes[b].data(), 4);
        p += t.utf8_length[b];
      }
    }
    out.append(buffer.data(), static_cast<size_t>(p - buffer.data()));
  }
}

std::optional<uint8_t> unicode_to_cp437(char32_t ch) {
  const auto& list = tables().by_glyph;
  auto it = std::lower_bound(list.begin(), list.end(), ch,
                             [](const auto& entry, char32_t c) { return entry.first < c; });
  if (it == list.end() || it->first != ch) return std::nullopt;
  return it->second;
}

std::string utf8_encode(char32_t ch) {
  std::string out;
  if (ch < 0x80) {
    out += static_cast<char>(ch);
  } else if (ch < 0x800) {
    out += static_cast<char>(0xC0 | (ch >> 6));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  } else if (ch < 0x10000) {
    out += static_cast<char>(0xE0 | (ch >> 12));
    out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  } else if (ch < 0x110000) {
    out += static_cast<char>(0xF0 | (ch >> 18));
    out += static_cast<char>(0x80 | ((ch >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  }
  return out;
}

bool utf8_character_ok(char32_t cp, size_t length) {
  return !(length == 3 && cp < 0x800) && !(length == 4 && cp < 0x10000) && cp <= 0x10FFFF &&
         !(cp >= 0xD800 && cp <= 0xDFFF);
}

std::string utf8_to_cp437(std::string_view text, char missing) {
  std::string out;
  out.reserve(text.size());
  auto byte = [&](size_t at) { return static_cast<uint8_t>(text[at]); };
  size_t i = 0;
  while (i < text.size()) {
    uint8_t lead = byte(i);
    if (lead < 0x80) {  // the lower half of code page 437 is ASCII
      out += static_cast<char>(lead);
      ++i;
      continue;
    }
    size_t length = lead >= 0xC2 && lead <= 0xDF   ? 2
                    : lead >= 0xE0 && lead <= 0xEF ? 3
                    : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                   : 0;
    bool valid = length != 0 && i + length <= text.size();
    char32_t cp = static_cast<char32_t>(lead & (0x7F >> length));
    for (size_t k = 1; valid && k < length; ++k) {
      valid = (byte(i + k) & 0xC0) == 0x80;
      cp = (cp << 6) | static_cast<char32_t>(byte(i + k) & 0x3F);
    }
    valid = valid && utf8_character_ok(cp, length);
    if (!valid) {
      out += missing;
      ++i;
      continue;
    }
    auto b = unicode_to_cp437(cp);
    out += b ? static_cast<char>(*b) : missing;
    i += length;
  }
  return out;
}

uint8_t cp437_upper(uint8_t byte) {
  if (byte >= 'a' && byte <= 'z') return static_cast<uint8_t>(byte - 32);
  switch (byte) {
    case 132:  // a umlaut
      return 142;
    case 148:  // o umlaut
      return 153;
    case 129:  // u umlaut
      return 154;
    case 130:  // e acute
      return 144;
    case 164:  // n tilde
      return 165;
    case 134:  // a ring
      return 143;
    case 135:  // c cedilla
      return 128;
    default:
      return byte;
  }
}

bool cp437_is_letter(uint8_t byte) {
  return (byte >= 128 && byte <= 154) || (byte >= 159 && byte <= 167) ||
         (byte >= 224 && byte <= 235) || byte == 237 || byte == 238;
}

}  // namespace stelvan
