// Printer targets for tests, read as the set-up reads them.
#pragma once
#include <string>

#include "platform/printer_target.h"

namespace stelvan::test {

// The target `text` stands for; one that cannot be read fails the test.
PrinterTarget target(const std::string& text);

}  // namespace stelvan::test
