#include "text/basic_numbers.h"

namespace stelvan {

std::string listed_single(std::span<const uint8_t, 4>) {
  return "0";
}

std::string listed_double(std::span<const uint8_t, 8>) {
  return "0";
}

}  // namespace stelvan
