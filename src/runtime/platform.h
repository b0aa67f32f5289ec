// The host machine as the program sees it: the screen, the keyboard, the clock, the
// drives, the printer ports and the settings store, and what the command line set.
// It stays the same across restarts.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/drives.h"
#include "platform/keyboard.h"
#include "platform/screen.h"
#include "platform/settings_store.h"
#include "platform/source_file.h"
#include "platform/status_line.h"
#include "printers/printer_ports.h"

namespace stelvan {

class Terminal;
class ScreenLog;

// Layout options of the command line: each replaces the settings file's value for this
// run; `includes` is the include question's answer, which is then not asked.
struct LayoutOptions {
  std::optional<int> width;
  std::optional<int> length;
  std::optional<int> lines_per_inch;
  std::optional<bool> page_format;
  std::optional<bool> includes;
};

// How the run is driven. In batch mode no screen waits for a key or sleeps: the files
// are listed in turn, and each failure is one line on standard error.
struct RunOptions {
  bool batch = false;
  std::vector<std::string> files;       // batch mode: the DOS paths of the files to list
  int files_refused = 0;                // files of the command line that could not be opened
  std::optional<PrinterTarget> output;  // -o: the target of the listing's printer
  LayoutOptions layout;
};

// A source file saved in a BASIC interpreter's binary form, for the note after the run.
struct BinarySource {
  std::string path;      // the path it was listed by
  uint8_t mark = 0;      // its first byte: 255 (tokenized), 254 (protected), 252 (QuickBASIC)
  bool as_text = false;  // 255: listed as the program text read from it
  size_t broke_at = 0;   // 255 with `why`: listed as its bytes, its structure broken here
  std::string why;
};

// The host machine as the program sees it.
struct Platform {
  Screen screen;
  Keyboard keyboard{std::make_unique<ListKeySource>()};
  std::unique_ptr<Clock> clock = std::make_unique<HostClock>();
  Drives drives;
  PrinterPorts printer_ports;
  std::unique_ptr<SettingsStore> settings_store = std::make_unique<HostSettingsStore>();
  Terminal* terminal = nullptr;     // the real terminal, when there is one
  ScreenLog* screen_log = nullptr;  // --screen-log
  uint64_t presented_changes = 0;   // the screen's change count when last presented
  std::string command_tail;         // the command line after the program's name
  std::string program_path;         // the program's host path, or its config-folder place
  bool monochrome = false;          // a single-page display (--mono, few colours)
  LineEnds line_ends = LineEnds::auto_detect;  // --line-ends
  bool qb_includes = false;                    // --qb-includes: '$INCLUDE: 'NAME' followed too
  std::optional<uint64_t> free_space;          // --free-space: the directory entry's bytes free
  std::vector<std::string> files_read;         // host paths of the source and include files opened
  bool tokenized_as_text = true;               // --tokenized: programs listed as their text
  std::vector<BinarySource> binary_sources;    // the sources opened that are in a binary form
  RunOptions run;
  StatusLine status;  // standard error
  ListingCount listings{0, 0, 1, false};
};

}  // namespace stelvan
