// Code page 437 as Unicode: the one table used where bytes meet the terminal or a log.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace stelvan {

// The glyph DOS shows for a byte (0-31 as the DOS pictures, 176-223 box drawing, ...).
char32_t cp437_to_unicode(uint8_t byte);
// The same glyph as UTF-8.
const std::string& cp437_to_utf8(uint8_t byte);
// A whole text of code page 437 bytes as UTF-8.
std::string cp437_text_to_utf8(std::string_view bytes);
// The same, appended to out.
void append_cp437_as_utf8(std::string_view bytes, std::string& out);
// A host name (UTF-8 or any bytes) for a line on standard error: its control bytes (below
// 32, and 127) shown as their code page 437 glyphs, as DOS names are, the rest as it is.
std::string masked_host_name(std::string_view name);
// The byte whose glyph is this character; nullopt when code page 437 has none. The blank
// gives 32 (byte 0 shows as a blank too).
std::optional<uint8_t> unicode_to_cp437(char32_t ch);
// A character as UTF-8 (nothing for values beyond U+10FFFF).
std::string utf8_encode(char32_t ch);
// A UTF-8 text as code page 437 bytes, one for each character; a character that code
// page 437 has not, and each byte that is not part of a valid UTF-8 sequence, gives
// `missing`.
std::string utf8_to_cp437(std::string_view text, char missing);
// Whether `cp`, decoded from a sequence of `length` bytes, is a character UTF-8 may carry:
// not in a longer form than it needs, no surrogate, at most U+10FFFF.
bool utf8_character_ok(char32_t cp, size_t length);

// Upper case in code page 437: a to z, and the seven small letters that have a capital
// there; every other byte is unchanged.
uint8_t cp437_upper(uint8_t byte);
// True for the accented and Greek letters of code page 437 (128 to 154, 159 to 167,
// 224 to 235, 237, 238): the bytes above 127 that may stand in a DOS file name.
bool cp437_is_letter(uint8_t byte);

}  // namespace stelvan
