// The program-wide values of one run, beside the platform services they work on.
// A restart is a fresh RunState; the platform (screen, keyboard, drives) stays.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/device_failure.h"
#include "platform/source_file.h"
#include "printers/output_channel.h"
#include "runtime/errors.h"
#include "runtime/platform.h"

namespace stelvan {

struct Ctx;
// What an error trap decided about the failed step: perform it again, or leave it (the
// caller goes on with the step it chooses).
enum class TrapVerdict { retry, leave };
// An error trap: entered with the error while it is the active trap. A trap that ends
// or restarts the run throws.
using ErrorTrap = TrapVerdict (*)(Ctx&, const BasicError&);
// What a failed step under a trap becomes in batch mode, where nobody answers the trap's
// screens.
enum class InBatch {
  stop_listing,    // the stop line; the listing of the file ends (the run, when the step
                   // was a send to the printer)
  printer_failed,  // every failure is the printer's: the stop line names it, the run ends
  enter_trap,      // the trap asks nobody: it is entered as in an interactive run
};
// The pause screen as the event check reaches it (put in place by the pause keys).
using PauseScreen = void (*)(Ctx&);

enum class TrapState { off, on, handling };

// What the run keeps for speed alone: dropping any of it changes no output, only the
// time the listing takes.
struct SpeedCaches {
  // The storage the line preparation writes each prepared line into, kept so that a
  // listing allocates it once.
  std::string line_buffer;
  // The date and time of the last banner and the clock's second it was made for: a
  // banner on every page makes the text again only when the second changes.
  std::string banner_stamp;
  int64_t banner_stamp_key = 0;
};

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
  InBatch trap_in_batch = InBatch::stop_listing;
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
  const char* key_screen = nullptr;  // the screen whose key waits come now (KeyScreen)
  // File finder: the search path of the directory being listed
  std::string search_path;
  // Listing engine
  std::array<std::string, 11> source_stack{};
  std::array<std::string, 11> source_paths{};  // the path each level's file was opened by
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
  int lines_left_seen = 0;
  // Channels: input channels 1 to 10 and the listing channel (256).
  std::array<std::unique_ptr<SourceFile>, 11> input{};
  OutputChannel listing;
  // Kept for speed only (the folders listed are kept by the drives, see folder_listings.h).
  SpeedCaches speed;
};

struct Ctx {
  Platform& io;
  RunState st;
};

}  // namespace stelvan
