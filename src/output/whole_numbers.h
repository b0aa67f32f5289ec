// Typed and stored numbers made into the setup's 16-bit whole numbers; a value that
// does not fit is no value at all, so that it is refused instead of wrapping.
#pragma once
#include <cmath>
#include <optional>

#include "text/text_ops.h"

namespace stelvan {

inline bool fits_integer(double value) {
  return value >= -32768.0 && value <= 32767.0;
}

// Nearest whole number, an exact half to the even neighbour; nothing when it does not fit.
inline std::optional<int> rounded_integer(double value) {
  // The range is tested before rounding: rounding a huge value is not defined.
  if (!(value >= -32768.5 && value <= 32767.5)) return std::nullopt;
  long whole = round_half_even(value);
  if (!fits_integer(static_cast<double>(whole))) return std::nullopt;
  return static_cast<int>(whole);
}

// Rounded down; nothing when it does not fit.
inline std::optional<int> floored_integer(double value) {
  double whole = std::floor(value);
  if (!fits_integer(whole)) return std::nullopt;
  return static_cast<int>(whole);
}

}  // namespace stelvan
