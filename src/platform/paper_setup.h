// The paper of a rendered printer, as the setup screen set it.
#pragma once
#include "platform/clock.h"

namespace stelvan {

// The widest page, in characters, that the setup screen, the settings file and the
// command line accept (the narrowest is 1).
constexpr int kMaxPageWidth = 256;

// The paper of a rendered printer, as the setup screen set it, and the moment the
// document is made.
struct PaperSetup {
  int page_length = 66;  // lines per page
  int lines_per_inch = 6;
  int page_width = 80;  // characters per line
  ClockReading made;
};

}  // namespace stelvan
