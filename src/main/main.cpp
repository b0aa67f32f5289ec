// The program entry: host options, the platform set up over the host, the run, and
// the terminal given back on every way out.
#include <fcntl.h>
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>

#include "main/depfile_output.h"
#include "main/host_options.h"
#include "main/main_flow.h"
#include "platform/codepage.h"
#include "platform/command_line_file.h"
#include "platform/config_folder.h"
#include "platform/host_config.h"
#include "platform/printer_report.h"
#include "platform/printer_target.h"
#include "platform/run_signals.h"
#include "platform/screen_log.h"
#include "platform/stream_sources.h"
#include "platform/terminal.h"
#include "text/text_ops.h"

using namespace stelvan;

namespace {

std::string own_path() {
  char buf[PATH_MAX];
  ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return "";
  return std::string(buf, static_cast<size_t>(n));
}

// After the terminal is given back, what the last screen showed stays readable.
void print_last_screen(const Screen& screen) {
  int last = 0;
  for (int r = 1; r <= Screen::kRows; ++r)
    if (!strip_trailing(screen.row_text(screen.visible_page(), r), " ").empty()) last = r;
  for (int r = 1; r <= last; ++r) {
    std::string row = strip_trailing(screen.row_text(screen.visible_page(), r), " ");
    std::string out;
    for (char ch : row) out += cp437_to_utf8(static_cast<uint8_t>(ch));
    std::cout << out << '\n';
  }
  std::cout.flush();
}

// The note after the run on a source saved in an interpreter's binary form, which lists
// as a jumble of bytes: how to get it as text. "" for a text file.
std::string tokenized_note(uint8_t mark) {
  const char* how = nullptr;
  switch (mark) {
    case 255:
      how =
          "a tokenized GW-BASIC or BASICA file; load it in the interpreter and save it as "
          "text with SAVE \"NAME\",A";
      break;
    case 254:
      how =
          "a protected GW-BASIC or BASICA file, which the interpreter does not save as "
          "text; list an unprotected copy saved with SAVE \"NAME\",A";
      break;
    case 252:
      how =
          "a QuickBASIC file in its fast-load format; save it as text with Save As, "
          "format Text, in QuickBASIC";
      break;
    default:
      return "";
  }
  return std::string("stelvan: the source file looks like ") + how + "\n";
}

// Writes the text of --help or --version; 1 when standard output cannot take it.
int print_answer(const std::string& text) {
  if (std::fputs(text.c_str(), stdout) == EOF || std::fflush(stdout) != 0) {
    std::fprintf(stderr, "stelvan: write error: %s\n", std::strerror(errno));
    return 1;
  }
  return 0;
}

// The run's clock: --fixed-clock, else SOURCE_DATE_EPOCH, so that a build's listings
// are the same every time; false after the line on a bad SOURCE_DATE_EPOCH.
bool set_run_clock(HostOptions& options, Platform& io) {
  const char* source_date = std::getenv("SOURCE_DATE_EPOCH");
  ClockReading instant;
  // Set but empty is taken as unset, as build tools do.
  if (!options.fixed_clock && source_date != nullptr && *source_date != '\0') {
    if (!parse_source_date_epoch(source_date, instant)) {
      std::cerr << "stelvan: bad value for SOURCE_DATE_EPOCH: '" << source_date
                << "' (want seconds since 1970-01-01 00:00:00 UTC)\n";
      return false;
    }
    options.fixed_clock = instant;
  }
  if (options.fixed_clock) io.clock = std::make_unique<FixedClock>(*options.fixed_clock);
  return true;
}

// A source named on the command line: a stream is copied first, with the run's clock as
// its time; a file is checked.
CommandLineFile source_file(Platform& io, const std::string& name,
                            const std::string& start_folder) {
  if (is_stream_source(name, start_folder))
    return take_stream_source(io.drives, name, start_folder, io.clock->now());
  return command_line_file(io.drives, name, start_folder);
}

// After the run: where the listing went, and the note on a tokenized source; with -q
// nothing when the listing is complete.
void tell_outcome(const Platform& io, const HostOptions& options, int status) {
  if (options.quiet && status == 0) return;
  std::cerr << report_text(io.devices.reports(), io.listings);
  std::cerr << tokenized_note(io.tokenized_mark);
}

// --depfile after a complete listing; the exit status.
int finish_depfile(const Platform& io, const HostOptions& options, int status) {
  if (status != 0 || options.depfile.empty()) return status;
  std::error_code ec;
  std::string problem = write_depfile(options.depfile, depfile_target(options.output),
                                      io.files_read, std::filesystem::current_path(ec).string());
  if (problem.empty()) return status;
  std::cerr << problem << "\n";
  return 1;
}

// The host set-up: the options, the configuration file, the drives and the start
// folder, the printer targets and the clock. -1 when the run goes on, otherwise the
// exit status.
int set_up_host(const std::vector<std::string>& args, HostOptions& options, Platform& io) {
  std::string error;
  if (!parse_host_options(args, options, error)) {
    std::cerr << error << "\nTry 'stelvan --help' for more information.\n";
    return 2;
  }
  if (options.help) return print_answer(help_text());
  if (options.version) return print_answer("Stelvan Full Lister 0.67\n");
  if (!options.screen_log.empty()) {
    // A log that cannot be written would leave the run without what it was asked for.
    int fd = ::open(options.screen_log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    if (fd < 0) {
      std::cerr << "stelvan: --screen-log=" << options.screen_log << ": " << std::strerror(errno)
                << "\nTry 'stelvan --help' for more information.\n";
      return 2;
    }
    ::close(fd);
  }

  // Port targets and paper: the configuration file's, then the command line's, which win.
  HostConfig config;
  if (!read_host_config(host_config_path(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME")),
                        config, error)) {
    std::cerr << error << "\n";
    return 2;
  }
  std::vector<std::pair<std::string, std::string>>& targets = config.devices;
  for (auto& [device, target] : options.devices) {
    std::string problem = target_problem(target);
    if (!problem.empty()) {
      std::cerr << "stelvan: --" << device << ": " << problem
                << "\nTry 'stelvan --help' for more information.\n";
      return 2;
    }
    targets.emplace_back(device, target);
  }
  if (options.output) {
    std::string problem = target_problem(*options.output);
    if (!problem.empty()) {
      std::cerr << "stelvan: -o: " << problem << "\nTry 'stelvan --help' for more information.\n";
      return 2;
    }
  }

  if (!options.depfile.empty() && depfile_target(options.output).empty()) {
    std::cerr << "stelvan: --depfile needs -o with a file as the target"
              << "\nTry 'stelvan --help' for more information.\n";
    return 2;
  }
  if (!set_run_clock(options, io)) return 2;
  io.free_space = options.free_space;

  std::error_code ec;
  std::string start_folder = std::filesystem::current_path(ec).string();
  io.drives.map('C', "/");
  for (auto& [letter, folder] : options.drives) {
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
      std::cerr << "stelvan: --drive=" << letter << ":" << folder << ": no such folder\n";
      return 2;
    }
    io.drives.map(letter, std::filesystem::absolute(folder, ec).lexically_normal().string());
  }
  // The start folder is the current directory of the drive that holds it.
  std::string start_dos = io.drives.dos_path_for_host(start_folder);
  if (start_dos.size() >= 2) {
    io.drives.set_current_drive(start_dos[0]);
    io.drives.set_current_directory(start_dos[0],
                                    start_dos.substr(2).empty() ? "\\" : start_dos.substr(2));
  }
  // Host files named on the command line are checked before any screen, and listed as
  // if their DOS paths had been given with /n=. In batch mode a file that cannot be
  // opened is reported and the others are listed.
  // A stream that is read first ends with the run's stop signals.
  install_run_signals();
  for (const std::string& name : options.source_files) {
    CommandLineFile file = source_file(io, name, start_folder);
    if (file.dos_path.empty()) {
      std::cerr << "stelvan: cannot "
                << (name == "-" ? "read standard input" : "open '" + name + "'") << ": "
                << file.problem << "\n";
      if (file.stopped) return kStatusEndedByUser;
      if (!options.batch) return 1;
      ++io.run.files_refused;
      continue;
    }
    io.run.files.push_back(file.dos_path);
  }
  if (!options.batch && !io.run.files.empty())
    options.command_tail =
        "/n=" + io.run.files[0] + (options.command_tail.empty() ? "" : " " + options.command_tail);
  if (options.batch && options.source_files.empty()) io.run.files = options.dos_files;
  if (options.batch && io.run.files.empty()) return 1;  // none of them can be opened
  io.run.batch = options.batch;
  io.run.output = options.output;
  io.run.layout = options.layout;
  io.listings.wanted =
      options.batch ? static_cast<int>(io.run.files.size()) + io.run.files_refused : 1;
  io.devices.set_start_folder(start_folder);
  for (auto& [device, target] : targets) io.devices.map(device, target);
  io.devices.set_sheet(options.paper  ? *options.paper
                       : config.paper ? *config.paper
                                      : system_sheet());
  io.command_tail = options.command_tail;
  io.line_ends = options.line_ends;
  io.qb_includes = options.qb_includes;
  io.program_path = settings_program_path(own_path());

  return -1;
}

// The run with the terminal, where there is one: the program run, the terminal given
// back, then the last screen and what became of the listing told.
int run_with_terminal(Platform& io, const HostOptions& options) {
  std::unique_ptr<ScreenLog> log;
  if (!options.screen_log.empty()) {
    log = std::make_unique<ScreenLog>(options.screen_log);
    io.screen_log = log.get();
  }
  // Before the terminal is taken over, so that its library leaves these signals to us.
  install_run_signals();
  std::unique_ptr<Terminal> terminal;
  if (::isatty(STDIN_FILENO) && ::isatty(STDOUT_FILENO)) {
    std::string refusal;
    terminal = Terminal::start(&refusal);
    if (!terminal) {
      std::cerr << "stelvan: " << refusal << "\n";
      return 2;
    }
  }
  // A printer that makes the program wait is left for a key or a signal, which the run
  // serves meanwhile; scripted keys are read only when the program waits for a key.
  if (terminal) {
    io.terminal = terminal.get();
    io.keyboard.set_source(terminal->key_source());
    io.monochrome = options.mono || terminal->monochrome();
    io.devices.set_wake_fds({STDIN_FILENO, signal_wake_fd()});
  } else {
    io.keyboard.set_source(script_key_source(STDIN_FILENO));
    io.monochrome = options.mono;
    io.devices.set_wake_fds({signal_wake_fd()});
  }

  // The stop line waits until the terminal is given back.
  io.status.set_output(STDERR_FILENO, false);
  io.status.hold(terminal != nullptr);
  int status = run_program(io);
  if (terminal) terminal->stop();
  print_last_screen(io.screen);
  io.status.release();
  tell_outcome(io, options, status);
  return status;
}

// True when the listing goes to standard output and that is no file but a pager or a
// terminal, on whose screen a progress line would be drawn over the listing.
bool listing_on_screen(const HostOptions& options) {
  if (!options.output) return false;
  std::optional<RenderedTarget> rendered = rendered_target(*options.output);
  if ((rendered ? rendered->destination : *options.output) != "-") return false;
  struct stat st {};
  return ::fstat(STDOUT_FILENO, &st) != 0 || !S_ISREG(st.st_mode);
}

// Batch mode: no terminal and no keys (standard input is never read); the screens go to
// the screen that nobody sees. Each failure is a line on standard error at once, and on
// a terminal a progress line shows meanwhile.
int run_batch(Platform& io, const HostOptions& options) {
  std::unique_ptr<ScreenLog> log;
  if (!options.screen_log.empty()) {
    log = std::make_unique<ScreenLog>(options.screen_log);
    io.screen_log = log.get();
  }
  io.monochrome = options.mono;
  // SIGTERM and SIGHUP end the run as Ctrl+Break does, the document completed; a printer
  // that makes the program wait is left for them too.
  install_run_signals();
  io.devices.set_wake_fds({signal_wake_fd()});
  io.status.set_output(STDERR_FILENO,
                       !options.quiet && ::isatty(STDERR_FILENO) && !listing_on_screen(options));
  int status = run_program(io);
  io.status.clear_progress();
  tell_outcome(io, options, status);
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  // Memory freed at the top of the heap is kept for the next use up to 8 MiB rather than
  // given back at once: the PDF printer frees some hundreds of KiB after each page (its
  // page's drawing and compression state) and takes them again for the next, and the
  // system would clear each of those pages anew every time.
  mallopt(M_TRIM_THRESHOLD, 8 << 20);
  HostOptions options;
  Platform io;
  int status = set_up_host(std::vector<std::string>(argv + 1, argv + argc), options, io);
  if (status >= 0) return status;
  status = options.batch ? run_batch(io, options) : run_with_terminal(io, options);
  return finish_depfile(io, options, status);
}
