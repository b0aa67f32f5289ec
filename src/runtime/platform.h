// The host machine as the program sees it: the screen, the keyboard, the clock, the
// drives, the printer ports and the settings store, and what the command line set.
// It stays the same across restarts.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "platform/clock.h"
#include "platform/drives.h"
#include "platform/keyboard.h"
#include "platform/screen.h"
#include "platform/settings_store.h"
#include "platform/source_file.h"
#include "printers/devices.h"

namespace stelvan {

class Terminal;
class ScreenLog;

// The host machine as the program sees it.
struct Platform {
  Screen screen;
  Keyboard keyboard{std::make_unique<ListKeySource>()};
  std::unique_ptr<Clock> clock = std::make_unique<HostClock>();
  Drives drives;
  Devices devices;
  std::unique_ptr<SettingsStore> settings_store = std::make_unique<HostSettingsStore>();
  Terminal* terminal = nullptr;     // the real terminal, when there is one
  ScreenLog* screen_log = nullptr;  // --screen-log
  uint64_t presented_changes = 0;   // the screen's change count when last presented
  std::string command_tail;         // the command line after the program's name
  std::string program_path;         // the program's host path, or its config-folder place
  bool monochrome = false;          // a single-page display (--mono, few colours)
  LineEnds line_ends = LineEnds::auto_detect;  // --line-ends
  bool qb_includes = false;                    // --qb-includes: '$INCLUDE: 'NAME' followed too
  uint8_t tokenized_mark = 0;  // the listed file's first byte when in a binary form, else 0
};

}  // namespace stelvan
