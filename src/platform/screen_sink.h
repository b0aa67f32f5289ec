// The screen device SCRN as a printer: bytes go to the active page; CR, CR LF and LF end
// a line.
#pragma once
#include <memory>

#include "platform/sink.h"

namespace stelvan {

class Screen;

std::unique_ptr<Sink> screen_sink(Screen& screen);

}  // namespace stelvan
