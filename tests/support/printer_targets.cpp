// Printer targets for tests.
#include "support/printer_targets.h"

#include <gtest/gtest.h>

namespace stelvan::test {

PrinterTarget target(const std::string& text) {
  std::string problem;
  std::optional<PrinterTarget> target = parse_printer_target(text, problem);
  if (!target) {
    ADD_FAILURE() << text << ": " << problem;
    return {};
  }
  return *target;
}

}  // namespace stelvan::test
