// The keywords, functions and operators of a tokenized GW-BASIC or BASICA program: each
// code with the word LIST shows for it.
#pragma once
#include <cstdint>
#include <string_view>

namespace stelvan {

// A one-byte token is its byte (0x81 to 0xF4); a two-byte one is its prefix (0xFD, 0xFE
// or 0xFF) times 256 plus the byte after it.
struct BasicToken {
  uint16_t code;
  std::string_view word;
};

// The codes the reading of a program treats apart from the others.
constexpr uint16_t kDataToken = 0x84;
constexpr uint16_t kRemToken = 0x8F;
constexpr uint16_t kElseToken = 0xA1;
constexpr uint16_t kWhileToken = 0xB1;
constexpr uint16_t kUsrToken = 0xD0;
constexpr uint16_t kFnToken = 0xD1;
constexpr uint16_t kApostropheToken = 0xD9;
constexpr uint16_t kPlusToken = 0xE9;

// The word for `code`; empty when no table holds it.
std::string_view basic_token_word(uint16_t code);

}  // namespace stelvan
