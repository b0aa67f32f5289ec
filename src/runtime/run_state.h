// The program-wide values of one run, and the platform services they work on.
// A restart is a fresh RunState; the platform (screen, keyboard, drives) stays.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/devices.h"
#include "platform/drives.h"
#include "platform/keyboard.h"
#include "platform/screen.h"
#include "platform/settings_store.h"
#include "platform/source_file.h"
#include "platform/status_line.h"
#include "runtime/errors.h"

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
  std::vector<std::string> files;     // batch mode: the DOS paths of the files to list
  int files_refused = 0;              // files of the command line that could not be opened
  std::optional<std::string> output;  // -o: the target of the listing's printer
  LayoutOptions layout;
};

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
  RunOptions run;
  StatusLine status;  // standard error
  ListingCount listings{0, 0, 1};
};

struct Ctx;
// What an error trap decided about the failed step: perform it again, or leave it (the
// caller goes on with the step it chooses).
enum class TrapVerdict { retry, leave };
// An error trap: entered with the error while it is the active trap. A trap that ends
// or restarts the run throws.
using ErrorTrap = TrapVerdict (*)(Ctx&, const BasicError&);
// The pause screen as the event check reaches it (put in place by the pause keys).
using PauseScreen = void (*)(Ctx&);

enum class TrapState { off, on, handling };

struct RunState {
  // Program shell
  int monochrome_display = 0;
  std::string program_title;
  std::array<std::string, 32> control_char{};
  std::string printer_test_code;
  int page_margin = 0;
  // Output setup
  std::string printer_device;
  int page_width = 0;
  int page_length = 0;
  int lines_per_inch = 0;
  int alternate_lpi = 0;
  std::string page_eject_code;
  int page_line_count = 0;
  int printable_lines = 0;
  std::string settings_path;
  std::string format_tag;
  // Error context
  ErrorTrap active_trap = nullptr;
  bool in_trap = false;
  float trapped_error = 0;
  float control_code = 0;
  int32_t checkpoint_number = 0;
  int32_t error_location = 0;
  DeviceFailure last_device_error;
  // Pause keys: traps 15 (Scroll Lock) and 16 (Escape)
  TrapState scroll_lock_trap = TrapState::off;
  TrapState escape_trap = TrapState::off;
  bool pause_pending = false;
  PauseScreen pause_screen = nullptr;
  bool break_pending = false;
  uint32_t event_counter = 0;
  // File finder: the search path of the directory being listed
  std::string search_path;
  // Listing engine
  std::array<std::string, 11> source_stack{};
  std::array<int32_t, 11> lines_read{};
  int include_level = 0;
  bool follow_includes = false;
  std::string source_stem;
  std::string source_extension;
  std::string start_directory;
  std::string current_line;
  std::string opening;          // the include file being opened, as written, for the stop line
  bool printer_failed = false;  // the failing step was a send to the printer
  int pages_ejected = 0;        // form feeds sent, for the progress of the listing
  int progress_shown = -1;      // the percent last put in the window title
  std::string line_buffer;      // storage reused by the line preparation
  int lines_left_seen = 0;
  // Channels: input channels 1 to 10 and the listing channel (256).
  std::array<std::unique_ptr<SourceFile>, 11> input{};
  OutputChannel listing;
};

struct Ctx {
  Platform& io;
  RunState st;
};

}  // namespace stelvan
