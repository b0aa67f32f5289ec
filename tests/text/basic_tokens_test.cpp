// The token tables: the first and last entries and a sample of each prefix, with the
// words written out, and codes no table holds.
#include "text/basic_tokens.h"

#include <gtest/gtest.h>

namespace stelvan {
namespace {

TEST(BasicTokens, WordsOfEachTable) {
  struct Case {
    uint16_t code;
    std::string_view word;
  } cases[] = {
      {0x81, "END"},     {0x8F, "REM"},     {0x9C, "OUT"},      {0xA1, "ELSE"},
      {0xB1, "WHILE"},   {0xB7, "WRITE"},   {0xCA, "LOCATE"},   {0xCC, "TO"},
      {0xCE, "TAB("},    {0xD2, "SPC("},    {0xD9, "'"},        {0xDE, "INKEY$"},
      {0xE6, ">"},       {0xE9, "+"},       {0xEE, "AND"},      {0xF4, "\\"},
      {0xFD81, "CVI"},   {0xFD86, "MKD$"},  {0xFD8B, "EXTERR"}, {0xFE81, "FILES"},
      {0xFE8D, "DATE$"}, {0xFEA1, "CALLS"}, {0xFEA5, "PCOPY"},  {0xFEA8, "UNLOCK"},
      {0xFF81, "LEFT$"}, {0xFF96, "CHR$"},  {0xFF9F, "FIX"},    {0xFFA5, "LOF"},
  };
  for (const Case& c : cases) EXPECT_EQ(basic_token_word(c.code), c.word) << std::hex << c.code;
}

TEST(BasicTokens, CodesNoTableHolds) {
  for (uint16_t code :
       {0x00, 0x41, 0x80,   0x9A,   0x9B,   0x9F,   0xB4,   0xCB,   0xDF,   0xE5,   0xF5,
        0xFC, 0xFD, 0xFD00, 0xFD80, 0xFD8C, 0xFE80, 0xFEA2, 0xFEA9, 0xFF80, 0xFFA6, 0xFFFF})
    EXPECT_EQ(basic_token_word(code), "") << std::hex << code;
}

}  // namespace
}  // namespace stelvan
