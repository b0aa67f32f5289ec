// Code page 437 as Unicode: the one table used where bytes meet the terminal or a log.
#pragma once
#include <cstdint>
#include <string>

namespace stelvan {

// The glyph DOS shows for a byte (0-31 as the DOS pictures, 176-223 box drawing, ...).
char32_t cp437_to_unicode(uint8_t byte);
// The same glyph as UTF-8.
const std::string& cp437_to_utf8(uint8_t byte);

}  // namespace stelvan
