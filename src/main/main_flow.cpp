// The main flow: start-up, choice of the source file, setup, and the listing loop.
#include "main/main_flow.h"

#include "files/file_finder.h"
#include "files/path_parts.h"
#include "listing/includes.h"
#include "listing/listing_frame.h"
#include "listing/source_lines.h"
#include "output/listing_channel.h"
#include "output/output_setup.h"
#include "runtime/console.h"
#include "runtime/events.h"
#include "runtime/line_input.h"
#include "runtime/stop_line.h"
#include "runtime/traps.h"
#include "shell/error_report.h"
#include "shell/pause.h"
#include "shell/startup.h"
#include "shell/title_screen.h"
#include "text/text_ops.h"

namespace stelvan {

namespace {
// Closes every open channel (end of program, restart). What the listing channel still
// holds is sent first (a failure then is ignored), so that nothing printed before a
// stop or restart is lost.
void close_all_channels(Ctx& c) {
  for (auto& in : c.st.input) {
    if (in) in->close();
  }
  close_listing_channel(c);
}
}  // namespace

std::string command_line_option(Ctx& c, std::string_view key) {
  std::string rest = strip_leading(c.io.command_tail, " ");
  while (!rest.empty()) {
    rest = strip_leading(rest, " ");
    std::string token = text_before(rest, " ");
    if (token.compare(0, 3, key) == 0 && token.size() >= key.size())
      return strip_leading(token, key);
    rest = strip_leading(rest, token);
    rest = strip_leading(rest, " ");
  }
  return "";
}

bool ask_follow_includes(Ctx& c) {
  KeyScreen screen(c, "the include question");
  for (;;) {
    cls(c);
    print_at(c, 12, 1, "do You Want To List All Programs found IN $include Statements ?");
    locate(c, 14, 4);
    std::string answer = upper_case(first_chars(input_line(c, "Y/N   'cr' = N "), 1));
    if (answer == "Y") {
      cls(c);
      return true;
    }
    if (answer == "N" || answer.empty()) {
      cls(c);
      return false;
    }
  }
}

namespace {

// Steps of every start: the title screen, the general error trap, the shared constants.
void start_up(Ctx& c) {
  RunState& s = c.st;
  cls(c);
  s.monochrome_display = display_check(c);
  install_pause_keys(c);
  check_events(c);
  s.program_title = "Stelvan Full Lister";
  show_title_screen(c, s.program_title, "0.67", "23 SEPTEMBER 1992");
  cls(c);
  install_trap(c, general_error_trap);
  init_shared_constants(c);
  s.page_width = 96;
}

// A main file that is not listed: its message, then the end of the run, or in batch
// mode of this file.
[[noreturn]] void refuse_source(Ctx& c, const std::string& message, int wait) {
  note_stop(c, message);
  if (c.io.run.batch) throw FileStopped{};
  print_line(c, message);
  if (wait > 0) wait_seconds(c, wait);
  throw ProgramEnd{kStatusFailed};
}

// The main file's path split into its parts and tested, and its drive made current.
void take_source(Ctx& c, const std::string& path) {
  RunState& s = c.st;
  s.source_stack[1] = path;
  const std::string& p = s.source_stack[1];
  s.source_stem = path_drive(p) + path_directory(p) + path_name(p);
  s.source_extension = path_extension(p);
  if (s.source_stem.empty()) refuse_source(c, "file blank", 5);
  std::string ext = upper_case(s.source_extension);
  if (ext == ".EXE" || ext == ".COM" || ext == ".ARC")
    refuse_source(c, "wrong file type for this program", 0);
  s.start_directory = c.io.drives.current_directory_text();
  run_step(c, [&] { check(c.io.drives.set_current_drive(s.source_stem[0])); });
  check_events(c);
}

// The settings file beside the program, then the output setup.
void set_up_output(Ctx& c) {
  RunState& s = c.st;
  std::string location = program_location(c);
  s.settings_path =
      strip_trailing(path_drive(location) + path_directory(location), "\\") + "\\$morwe.nt$";
  run_output_setup(c, s.settings_path);
}

// One listing of the main file, from its title page to its last eject; the listing
// channel stays open. The starting drive is made current again.
void list_main_file(Ctx& c) {
  RunState& s = c.st;
  s.include_level = 1;
  open_source(c, s.source_stack[1], 1);
  cls(c);
  print_line(c, "Printing Title Pages");
  ++c.io.listings.begun;
  // The file's outline entry is named by its whole DOS path.
  const std::string outline_name =
      c.io.drives.dos_path_for_host(c.io.drives.resolve_existing(s.source_paths[1]).host_path);
  print_title_pages(c, outline_name.empty() ? s.source_stack[1] : outline_name);
  cls(c);
  locate(c, 4, 1);
  print_line(c, "listing  " + s.source_stack[1]);
  print_line(c);
  print_line(c, "TO " + s.printer_device);
  print_line(c);
  check_events(c);
  note_pipe_form(c, 1);
  // A file with nothing in it is not listed (input past its end): it has no entry.
  if (source_at_end(c, 1)) listing_unmark(c);
  for (;;) {
    // A line is read, prepared, counted and printed, or descended into.
    if (list_source_line(c)) continue;
    return_from_includes(c);
    if (s.include_level == 1 && source_at_end(c, 1)) break;
  }
  s.input[1]->close();
  print_listing_end(c);
  ++c.io.listings.ended;
  run_step(c, [&] { check(c.io.drives.set_current_drive(s.start_directory[0])); });
}

// Before each file of a batch, also after one that could not be listed: the input
// channels closed and the listing engine's values back at their start.
void reset_listing_engine(Ctx& c) {
  RunState& s = c.st;
  for (auto& in : s.input) in.reset();
  s.source_stack = {};
  s.lines_read = {};
  s.include_level = 0;
  s.opening.clear();
  if (!s.start_directory.empty()) c.io.drives.set_current_drive(s.start_directory[0]);
}

// Batch mode: the files in turn into the one listing channel, with no screen that waits.
[[noreturn]] void batch_flow(Ctx& c) {
  RunState& s = c.st;
  s.follow_includes = c.io.run.layout.includes.value_or(false);
  int failed = c.io.run.files_refused;
  for (const std::string& path : c.io.run.files) {
    reset_listing_engine(c);
    try {
      take_source(c, path);
      if (!s.listing.is_open()) set_up_output(c);
      list_main_file(c);
    } catch (const FileStopped&) {
      ++failed;
      reset_listing_engine(c);
    }
  }
  if (s.listing.is_open()) listing_close(c);
  throw ProgramEnd{failed > 0 ? kStatusFailed : kStatusDone};
}

}  // namespace

[[noreturn]] void main_flow(Ctx& c) {
  RunState& s = c.st;
  start_up(c);
  if (c.io.run.batch) batch_flow(c);
  std::string path;
  for (;;) {
    path = command_line_option(c, "/n=");
    if (path.empty()) path = file_finder(c);
    if (!path.empty()) break;
    // The finder is asked again until it gives a path; without the option this is
    // also where a run that has no more scripted keys ends.
    check_events(c);
  }
  take_source(c, path);
  if (c.io.run.layout.includes)
    s.follow_includes = *c.io.run.layout.includes;
  else
    s.follow_includes = ask_follow_includes(c);
  set_up_output(c);
  list_main_file(c);
  listing_close(c);
  cls(c);
  locate(c, 10, 36);
  print_line(c, "D O N E");
  throw ProgramEnd{kStatusDone};
}

// GCC 12 at -O3 takes the strings of the run state made afresh here for uninitialized
// where they are destroyed (a false warning).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
int run_program(Platform& io) {
  Ctx c{io, RunState{}};
  attach_keyboard_hook(c);
  for (;;) {
    try {
      try {
        main_flow(c);
      } catch (const BasicError& e) {
        // An error outside any retryable step: the trap reports it, but the step can be
        // neither performed again nor left.
        handle_error(c, e);
        fatal_stop(c, e);
      }
    } catch (const FileStopped&) {
      // A failure of a batch outside the listing of a file.
      close_all_channels(c);
      return kStatusFailed;
    } catch (const RestartRun&) {
      close_all_channels(c);
      c.st = RunState{};
    } catch (const ProgramEnd& end) {
      close_all_channels(c);
      present(c, true);
      return end.status;
    }
  }
}

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

}  // namespace stelvan
