// LIST's text for the numbers of a tokenized program: the interpreter's own decimal
// conversion, step for step, since its digits are not the correctly rounded decimal.
#include "text/basic_numbers.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace stelvan {
namespace {

__extension__ typedef unsigned __int128 Wide;

// A positive number in the binary format, unpacked: the value is mantissa * 2^(exponent -
// 128 - width), the mantissa carrying its leading one (the place of the sign bit) at the
// top of its width. The conversion works on magnitudes; the sign is put in front after.
struct Single {
  int exponent;
  uint32_t mantissa;  // 24 bits
};
struct Double {
  int exponent;
  uint64_t mantissa;  // 56 bits
};

constexpr uint32_t kSingleTop = uint32_t{1} << 23;
constexpr uint64_t kDoubleTop = uint64_t{1} << 55;

bool operator<(const Single& a, const Single& b) {
  return a.exponent != b.exponent ? a.exponent < b.exponent : a.mantissa < b.mantissa;
}
bool operator<(const Double& a, const Double& b) {
  return a.exponent != b.exponent ? a.exponent < b.exponent : a.mantissa < b.mantissa;
}

// 10^power, 0 <= power <= 38, rounded to the nearest double (ties to even), as the
// interpreter's table of powers holds them.
Double power_of_ten(int power) {
  Wide value = 1;
  for (int i = 0; i < power; ++i) value *= 10;
  int bits = 0;
  for (Wide v = value; v != 0; v >>= 1) ++bits;
  if (bits <= 56) return {128 + bits, static_cast<uint64_t>(value << (56 - bits))};
  const int cut = bits - 56;
  uint64_t mantissa = static_cast<uint64_t>(value >> cut);
  const Wide rest = value & ((Wide{1} << cut) - 1);
  const Wide half = Wide{1} << (cut - 1);
  if (rest > half || (rest == half && (mantissa & 1) != 0)) ++mantissa;
  if (mantissa >> 56 != 0) return {128 + bits + 1, kDoubleTop};
  return {128 + bits, mantissa};
}

// A double's mantissa with the 8 bits below it (`extra`, any lower bits folded into one
// of them) rounded to nearest, a tie (extra exactly 128) to even.
Double rounded_double(int exponent, uint64_t mantissa, unsigned extra) {
  if (extra >= 0x80) {
    ++mantissa;
    if (extra == 0x80) mantissa &= ~uint64_t{1};
    if (mantissa >> 56 != 0) return {exponent + 1, kDoubleTop};
  }
  return {exponent, mantissa};
}

// The double multiply: the full product of the mantissas, its 8 bits below the result
// kept and everything lower folded into one "sticky" bit among them before rounding.
Double product(const Double& a, const Double& b) {
  const Wide full = Wide{a.mantissa} * b.mantissa;  // 111 or 112 bits
  const uint64_t below = static_cast<uint64_t>(full) & ((uint64_t{1} << 48) - 1);
  uint64_t mantissa = static_cast<uint64_t>(full >> 56);
  unsigned extra = static_cast<unsigned>(full >> 48) & 0xFF;
  if (below != 0) extra |= 0x20;
  int exponent = a.exponent + b.exponent - 129;
  if ((mantissa & kDoubleTop) != 0) {
    ++exponent;
  } else {
    // One place short of normal: the result and its extra byte move up together, a zero
    // coming in at the bottom.
    mantissa = (mantissa << 1) | (extra >> 7);
    extra = (extra << 1) & 0xFF;
  }
  return rounded_double(exponent, mantissa, extra);
}

// The double divide: a long division to 64 bits, any remainder folded into the lowest,
// then rounded; that is the correctly rounded quotient.
Double quotient(const Double& a, const Double& b) {
  const Wide dividend = Wide{a.mantissa} << 63;
  uint64_t bits = static_cast<uint64_t>(dividend / b.mantissa);
  if (dividend % b.mantissa != 0) bits |= 1;
  int exponent = a.exponent - b.exponent + 128;
  if ((bits >> 63) != 0) {
    ++exponent;
  } else {
    bits <<= 1;
  }
  return rounded_double(exponent, bits >> 8, bits & 0xFF);
}

// A single widened to a double: exact.
Double widened(const Single& s) {
  return {s.exponent, uint64_t{s.mantissa} << 32};
}

// A double narrowed to a single: rounded up when the first dropped bit is set, whatever
// follows it (no tie to even).
Single narrowed(const Double& d) {
  uint32_t mantissa = static_cast<uint32_t>(d.mantissa >> 32);
  if ((d.mantissa >> 31 & 1) != 0) {
    ++mantissa;
    if (mantissa >> 24 != 0) return {d.exponent + 1, kSingleTop};
  }
  return {d.exponent, mantissa};
}

// The single multiply. It never forms the lowest 16 bits of the 48-bit product (the
// result is rounded down to 32 bits first), and its rounding looks only at the top three
// of the 8 bits below the result: a tie is "100" there, whatever lies below.
Single product(const Single& a, const Single& b) {
  uint32_t bits = static_cast<uint32_t>((uint64_t{a.mantissa} * b.mantissa) >> 16);
  int exponent = a.exponent + b.exponent - 129;
  if ((bits >> 31) != 0) {
    ++exponent;
  } else {
    bits <<= 1;
  }
  const unsigned extra = bits & 0xE0;
  uint32_t mantissa = bits >> 8;
  if (extra >= 0x80) {
    ++mantissa;
    if (extra == 0x80) mantissa &= ~uint32_t{1};
    if (mantissa >> 24 != 0) return {exponent + 1, kSingleTop};
  }
  return {exponent, mantissa};
}

// x * 10^power (power > 0) or x / 10^-power, worked in double precision.
Double scaled_by_ten(const Double& x, int power) {
  return power > 0 ? product(x, power_of_ten(power)) : quotient(x, power_of_ten(-power));
}

// Before printing, the interpreter brings a number towards its printed digits with one
// power of ten chosen from the exponent byte alone, again until the byte asks for none.
// kScalingStarts[i] is the first exponent byte scaled by 10^(37 - i); bytes below the
// first are scaled by 10^38. The steps are those of its table, not a formula of log10(2).
constexpr std::array<int, 70> kScalingStarts = {
    25,  28,  31,  34,  38,  41,  44,  48,  51,  55,  58,  61,  64,  68,  71,  75,  79,  82,
    85,  89,  92,  95,  99,  102, 105, 109, 112, 115, 119, 122, 125, 128, 132, 135, 138, 142,
    145, 148, 152, 155, 158, 162, 165, 168, 172, 175, 178, 182, 185, 188, 192, 195, 198, 202,
    205, 208, 212, 215, 218, 222, 225, 228, 231, 235, 238, 241, 245, 248, 251, 255};

int scaling_power(int exponent) {
  const auto passed = std::upper_bound(kScalingStarts.begin(), kScalingStarts.end(), exponent) -
                      kScalingStarts.begin();
  return 38 - static_cast<int>(passed);
}

// What the bracketing leaves: the printed digits as one integer and the power of ten
// that belongs to its last digit.
struct Digits {
  uint64_t integer;
  int exponent;
};

// The integer nearest x, halves up: x plus a half, cut to its integer part.
uint64_t nearest_integer(uint64_t mantissa, int fraction_bits) {
  if (fraction_bits <= 0) return mantissa << -fraction_bits;
  return (mantissa + (uint64_t{1} << (fraction_bits - 1))) >> fraction_bits;
}

// A single's 7 digits: scaled, then once more by ten if still below 10^6, in single
// precision (each scaling is worked in double and narrowed back).
Digits single_digits(Single x) {
  int exponent = 0;
  for (int power; (power = scaling_power(x.exponent)) != 0;) {
    exponent -= power;
    x = narrowed(scaled_by_ten(widened(x), power));
  }
  if (x < narrowed(power_of_ten(6))) {
    x = product(x, narrowed(power_of_ten(1)));
    --exponent;
  }
  return {nearest_integer(x.mantissa, 128 + 24 - x.exponent), exponent};
}

// A double's 16 digits: bracketed as a single's 7, then multiplied by 10^9, and divided
// by ten (as a multiply by 0.1) if adding the half would carry it to 17 digits.
Digits double_digits(Double x) {
  int exponent = 0;
  for (int power; (power = scaling_power(x.exponent)) != 0;) {
    exponent -= power;
    x = scaled_by_ten(x, power);
  }
  if (x < power_of_ten(6)) {
    x = product(x, power_of_ten(1));
    --exponent;
  }
  x = product(x, power_of_ten(9));
  exponent -= 9;
  const Double most = {128 + 54, 40'000'000'000'000'000 - 3};  // 10^16 - 0.75
  if (most < x) {
    const Double tenth = {128 - 3, 0xCC'CCCC'CCCC'CCCD};  // 0.1 rounded to nearest
    x = product(x, tenth);
    ++exponent;
  }
  return {nearest_integer(x.mantissa, 128 + 56 - x.exponent), exponent};
}

// The free format: digits * 10^exponent written without an exponent when that shows
// them all with no more digits after the point than the precision has (and none
// dropped before it), else as one digit, the point, the rest and a two-digit exponent.
// Trailing zeros go, and a point with nothing after it.
std::string free_format(const Digits& number, size_t precision, char exponent_letter) {
  std::string digits = std::to_string(number.integer);
  if (digits.size() < precision) digits.insert(0, precision - digits.size(), '0');
  const size_t significant = digits.find_last_not_of('0') + 1;
  const int zeros = static_cast<int>(precision - significant);
  const int width = static_cast<int>(precision);
  const int exponent = number.exponent;
  digits.resize(significant);
  if (exponent <= 0 && exponent + zeros >= -width) {
    const int before_point = width + exponent;
    if (before_point <= 0) return "." + std::string(-before_point, '0') + digits;
    const auto point = static_cast<size_t>(before_point);
    if (point >= significant) return digits + std::string(point - significant, '0');
    return digits.substr(0, point) + "." + digits.substr(point);
  }
  const int power = exponent + width - 1;
  std::string text = digits.substr(0, 1);
  if (significant > 1) text += "." + digits.substr(1);
  const int magnitude = power < 0 ? -power : power;
  text += exponent_letter;
  text += power < 0 ? '-' : '+';
  text += static_cast<char>('0' + magnitude / 10);
  text += static_cast<char>('0' + magnitude % 10);
  return text;
}

}  // namespace

std::string listed_single(std::span<const uint8_t, 4> bytes) {
  if (bytes[3] == 0) return "0!";
  const Single x = {
      bytes[3], uint32_t{bytes[2] | 0x80u} << 16 | uint32_t{bytes[1]} << 8 | uint32_t{bytes[0]}};
  std::string text = free_format(single_digits(x), 7, 'E');
  // LIST marks a single that shows neither a point nor an exponent.
  if (text.find_first_of(".E") == std::string::npos) text += '!';
  return (bytes[2] & 0x80) != 0 ? "-" + text : text;
}

std::string listed_double(std::span<const uint8_t, 8> bytes) {
  if (bytes[7] == 0) return "0#";
  uint64_t mantissa = bytes[6] | 0x80u;
  for (int i = 5; i >= 0; --i) mantissa = mantissa << 8 | bytes[static_cast<size_t>(i)];
  std::string text = free_format(double_digits({bytes[7], mantissa}), 16, 'D');
  // LIST marks a double that shows no exponent.
  if (text.find('D') == std::string::npos) text += '#';
  return (bytes[6] & 0x80) != 0 ? "-" + text : text;
}

}  // namespace stelvan
