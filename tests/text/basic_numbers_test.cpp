// The numbers of a tokenized program as LIST shows them, from their bytes in the
// Microsoft binary format (lowest byte first, the exponent byte last).
#include "text/basic_numbers.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <string>

namespace stelvan {
namespace {

struct SingleCase {
  std::array<uint8_t, 4> bytes;
  const char* listed;
};

struct DoubleCase {
  std::array<uint8_t, 8> bytes;
  const char* listed;
};

TEST(BasicNumbers, SinglesAsListed) {
  const SingleCase cases[] = {
      {{0x00, 0x00, 0x00, 0x81}, "1!"},
      {{0x00, 0x00, 0x00, 0x80}, ".5"},
      {{0x00, 0x00, 0x20, 0x82}, "2.5"},
      {{0x00, 0x00, 0xC0, 0x81}, "-1.5"},
      {{0xCD, 0xCC, 0x4C, 0x7D}, ".1"},
      {{0xAA, 0xAA, 0x2A, 0x7F}, ".3333333"},
      {{0xDC, 0x0F, 0x49, 0x82}, "3.141593"},
      {{0x79, 0xE9, 0x76, 0x87}, "123.456"},
      {{0x38, 0xB4, 0x16, 0x95}, "1234567!"},
      {{0x00, 0x50, 0x43, 0x91}, "100000!"},
      // The interpreter's scaling leaves .0085 at 8500000.5 before its digits are
      // rounded, so it comes out one too high, and then needs all 7 digits.
      {{0x96, 0x43, 0x0B, 0x7A}, "8.500001E-03"},
      {{0x0A, 0xD7, 0x23, 0x7A}, ".01"},
      {{0x6F, 0x12, 0x03, 0x77}, ".001"},
      // Without an exponent while no more than 7 digits follow the point.
      {{0x82, 0xA8, 0x7B, 0x70}, ".000015"},
      {{0x95, 0xBF, 0x56, 0x69}, ".0000001"},
      {{0x77, 0xCC, 0x2B, 0x66}, "1E-08"},
      {{0x66, 0xB3, 0x25, 0x6D}, "1.234567E-06"},
      // The largest integer shown whole, and the first shown with an exponent.
      {{0x7F, 0x96, 0x18, 0x98}, "9999999!"},
      {{0x80, 0x96, 0x18, 0x98}, "1E+07"},
      {{0xEC, 0x78, 0x2D, 0xC3}, "1E+20"},
      // The largest and the smallest magnitudes, and a negative one.
      {{0xFF, 0xFF, 0x7F, 0xFF}, "1.701412E+38"},
      {{0x00, 0x00, 0x00, 0x01}, "2.938736E-39"},
      {{0xFF, 0xFF, 0xFF, 0xFF}, "-1.701412E+38"},
      // Zero is any number with a zero exponent byte, whatever its other bytes.
      {{0x00, 0x00, 0x00, 0x00}, "0!"},
      {{0x12, 0x34, 0xD6, 0x00}, "0!"},
      // As a sample program saved 6.28: one below the nearest single, listed the same.
      {{0xC2, 0xF5, 0x48, 0x83}, "6.28"},
      {{0xC3, 0xF5, 0x48, 0x83}, "6.28"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(listed_single(c.bytes), c.listed) << "expected " << c.listed;
  }
}

TEST(BasicNumbers, DoublesAsListed) {
  const DoubleCase cases[] = {
      {{0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x81}, "1#"},
      {{0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80}, ".5#"},
      {{0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xC0, 0x81}, "-1.5#"},
      {{0xCD, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0x4C, 0x7D}, ".1#"},
      {{0xDD, 0x24, 0x06, 0x81, 0x95, 0x43, 0x0B, 0x7A}, ".0085#"},
      {{0xFB, 0xEB, 0x15, 0x16, 0xDC, 0x0F, 0x49, 0x82}, "3.141593#"},
      {{0x46, 0xEB, 0xA8, 0x6A, 0x82, 0xA8, 0x7B, 0x70}, ".000015#"},
      {{0x00, 0x00, 0x00, 0x00, 0x80, 0x96, 0x18, 0x98}, "10000000#"},
      // A single's bytes widened: every digit of the binary value shows.
      {{0x00, 0x00, 0x00, 0x00, 0x96, 0x43, 0x0B, 0x7A}, "8.500000461935997D-03"},
      // The largest integer shown whole, and the first shown with an exponent.
      {{0xFC, 0xFF, 0x03, 0xBF, 0xC9, 0x1B, 0x0E, 0xB6}, "9999999999999999#"},
      {{0x00, 0x00, 0x04, 0xBF, 0xC9, 0x1B, 0x0E, 0xB6}, "1D+16"},
      {{0x00, 0x62, 0xAC, 0xC5, 0xEB, 0x78, 0x2D, 0xC3}, "1D+20"},
      // The largest double below 10: its 16 digits round up to the next power of ten.
      {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x1F, 0x84}, "10#"},
      // Without an exponent while no more than 16 digits follow the point.
      {{0xE1, 0x4D, 0xC4, 0xBE, 0x94, 0x95, 0x66, 0x4B}, ".0000000000000001#"},
      {{0xB4, 0xA4, 0x36, 0x32, 0xAA, 0x77, 0x38, 0x48}, "1D-17"},
      // The largest and the smallest magnitudes.
      {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 0xFF}, "1.701411834604692D+38"},
      {{0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01}, "2.938735877055719D-39"},
      {{0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80, 0x00}, "0#"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(listed_double(c.bytes), c.listed) << "expected " << c.listed;
  }
}

// The value LIST's text stands for, read back: the type mark dropped, D read as E.
double read_back(std::string text) {
  if (text.back() == '!' || text.back() == '#') text.pop_back();
  for (char& c : text) {
    if (c == 'D') c = 'E';
  }
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  EXPECT_EQ(*end, '\0') << text;
  return value;
}

// How many significant digits the text shows before any exponent.
size_t digits_shown(const std::string& text) {
  const std::string mantissa = text.substr(0, text.find_first_of("ED"));
  size_t digits = 0;
  bool leading = true;
  for (const char c : mantissa) {
    if (c < '0' || c > '9' || (leading && c == '0')) continue;
    leading = false;
    ++digits;
  }
  return digits;
}

// Every exponent byte, with the smallest, a middle and the largest mantissa: the text
// reads back as the number to within its precision, with at most its digits.
TEST(BasicNumbers, EveryExponentReadsBackAsItsValue) {
  const uint32_t mantissas[] = {0x000000, 0x2AAAAA, 0x7FFFFF};
  for (int exponent = 1; exponent <= 255; ++exponent) {
    for (const uint32_t m : mantissas) {
      const std::array<uint8_t, 4> single = {static_cast<uint8_t>(m), static_cast<uint8_t>(m >> 8),
                                             static_cast<uint8_t>(m >> 16),
                                             static_cast<uint8_t>(exponent)};
      const double value = std::ldexp(static_cast<double>(m | 0x800000), exponent - 128 - 24);
      const std::string text = listed_single(single);
      EXPECT_NEAR(read_back(text) / value, 1.0, 1e-6) << text;
      EXPECT_LE(digits_shown(text), 7u) << text;

      std::array<uint8_t, 8> wide{};
      wide[4] = single[0];
      wide[5] = single[1];
      wide[6] = single[2];
      wide[7] = single[3];
      const std::string wide_text = listed_double(wide);
      EXPECT_NEAR(read_back(wide_text) / value, 1.0, 1e-15) << wide_text;
      EXPECT_LE(digits_shown(wide_text), 16u) << wide_text;
    }
  }
}

}  // namespace
}  // namespace stelvan
