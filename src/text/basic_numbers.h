// Numbers stored in a tokenized GW-BASIC or BASICA program in the Microsoft binary
// format, turned into the text the interpreter's LIST shows for them.
#pragma once
#include <cstdint>
#include <span>
#include <string>

namespace stelvan {

// A single precision number (the 4 bytes after code 0x1D, lowest first): LIST's text,
// with its type mark where LIST shows one.
std::string listed_single(std::span<const uint8_t, 4> bytes);
// A double precision number (the 8 bytes after code 0x1F, lowest first), likewise.
std::string listed_double(std::span<const uint8_t, 8> bytes);

}  // namespace stelvan
