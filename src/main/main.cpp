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

#include "main/binary_source_notes.h"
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

// Writes the text of --help or --version; 1 when standard output cannot take it.
int print_answer(const std::string& text) {
  if (std::fputs(text.c_str(), stdout) == EOF || std::fflush(stdout) != 0) {
    std::fprintf(stderr, "stelvan: write error: %s\n", std::strerror(errno));
    return kStatusFailed;
  }
  return kStatusDone;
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

// After the run: where the listing went, and the notes on sources in a binary form; with
// -q nothing when the listing is complete.
void tell_outcome(const Platform& io, const HostOptions& options, int status) {
  if (options.quiet && status == kStatusDone) return;
  std::cerr << report_text(io.printer_ports.reports(), io.listings);
  std::cerr << binary_source_notes(io.binary_sources);
}

// --depfile after a complete listing; the exit status.
int finish_depfile(const Platform& io, const HostOptions& options, int status) {
  if (status != kStatusDone || options.depfile.empty()) return status;
  std::error_code ec;
  std::string problem = write_depfile(options.depfile, depfile_target(io.run.output), io.files_read,
                                      std::filesystem::current_path(ec).string());
  if (problem.empty()) return status;
  std::cerr << problem << "\n";
  return kStatusFailed;
}

// A step of the host set-up: kGoOn when the run goes on, otherwise the exit status.
constexpr int kGoOn = -1;

// A usage error: "stelvan: SUBJECT: PROBLEM" and the pointer to --help; exit status 2.
int usage_error(const std::string& subject, const std::string& problem) {
  std::cerr << "stelvan: " << subject << ": " << problem
            << "\nTry 'stelvan --help' for more information.\n";
  return kStatusUsage;
}

// The command line; --help and --version are answered here.
int read_options(const std::vector<std::string>& args, HostOptions& options) {
  std::string error;
  if (!parse_host_options(args, options, error)) {
    std::cerr << error << "\nTry 'stelvan --help' for more information.\n";
    return kStatusUsage;
  }
  if (options.help) return print_answer(help_text());
  if (options.version) return print_answer(version_text());
  return kGoOn;
}

// A log that cannot be written would leave the run without what it was asked for.
int check_screen_log(const HostOptions& options) {
  if (options.screen_log.empty()) return kGoOn;
  int fd = ::open(options.screen_log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
  if (fd < 0) return usage_error("--screen-log=" + options.screen_log, std::strerror(errno));
  ::close(fd);
  return kGoOn;
}

// Port targets and paper kept in stelvan.conf.
int read_configuration(HostConfig& config) {
  std::string error;
  if (!read_host_config(host_config_path(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME")),
                        config, error)) {
    std::cerr << error << "\n";
    return kStatusUsage;
  }
  return kGoOn;
}

// The targets of the command line, each read once into its value: the ports' after the
// configuration file's, which they win over, and -o's for the run.
int read_targets(const HostOptions& options, HostConfig& config, RunOptions& run) {
  std::string problem;
  for (const auto& [port, text] : options.devices) {
    std::optional<PrinterTarget> target = parse_printer_target(text, problem);
    if (!target) return usage_error("--" + port, problem);
    config.targets.emplace_back(port, std::move(*target));
  }
  if (options.output) {
    run.output = parse_printer_target(*options.output, problem);
    if (!run.output) return usage_error("-o", problem);
  }
  if (!options.depfile.empty() && depfile_target(run.output).empty()) {
    std::cerr << "stelvan: --depfile needs -o with a file as the target"
              << "\nTry 'stelvan --help' for more information.\n";
    return kStatusUsage;
  }
  return kGoOn;
}

// Drive C: is the host's root folder; --drive adds the others.
int map_drives(const HostOptions& options, Drives& drives) {
  drives.map('C', "/");
  std::error_code ec;
  for (const auto& [letter, folder] : options.drives) {
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
      std::cerr << "stelvan: --drive=" << letter << ":" << masked_host_name(folder)
                << ": no such folder\n";
      return kStatusUsage;
    }
    drives.map(letter, std::filesystem::absolute(folder, ec).lexically_normal().string());
  }
  return kGoOn;
}

// The start folder is the current directory of the drive that holds it.
void enter_start_folder(Drives& drives, const std::string& start_folder) {
  std::string start_dos = drives.dos_path_for_host(start_folder);
  if (start_dos.size() < 2) return;
  drives.set_current_drive(start_dos[0]);
  drives.set_current_directory(start_dos[0],
                               start_dos.substr(2).empty() ? "\\" : start_dos.substr(2));
}

// Host files named on the command line are checked before any screen, and listed as if
// their DOS paths had been given with /n=. In batch mode a file that cannot be opened is
// reported and the others are listed.
int take_source_files(HostOptions& options, Platform& io, const std::string& start_folder) {
  // A stream that is read first ends with the run's stop signals.
  install_run_signals(options.batch ? nullptr : restore_terminal);
  for (const std::string& name : options.source_files) {
    CommandLineFile file = source_file(io, name, start_folder);
    if (file.dos_path.empty()) {
      std::cerr << "stelvan: cannot "
                << (name == "-" ? "read standard input" : "open '" + masked_host_name(name) + "'")
                << ": " << file.problem << "\n";
      if (file.stopped) return kStatusEndedByUser;
      if (!options.batch) return kStatusFailed;
      ++io.run.files_refused;
      continue;
    }
    io.run.files.push_back(file.dos_path);
  }
  if (!options.batch && !io.run.files.empty())
    options.command_tail =
        "/n=" + io.run.files[0] + (options.command_tail.empty() ? "" : " " + options.command_tail);
  if (options.batch && options.source_files.empty()) io.run.files = options.dos_files;
  if (options.batch && io.run.files.empty()) return kStatusFailed;  // none of them can be opened
  io.listings.wanted =
      options.batch ? static_cast<int>(io.run.files.size()) + io.run.files_refused : 1;
  return kGoOn;
}

// The printer ports: their targets in order (a later one for a port wins), and the
// folder of the PRN files.
void set_up_printer_ports(PrinterPorts& ports, const std::string& start_folder,
                          const HostConfig& config) {
  ports.set_start_folder(start_folder);
  for (const auto& [port, target] : config.targets) ports.map(port, target);
}

// The sheet of the PDF printer: --paper's, else the configuration file's, else the
// system's paper.
Sheet pdf_sheet(const HostOptions& options, const HostConfig& config) {
  return options.paper ? *options.paper : config.paper ? *config.paper : system_sheet();
}

// What the run takes from the command line as it is.
void take_run_options(const HostOptions& options, Platform& io) {
  io.run.batch = options.batch;
  io.run.layout = options.layout;
  io.command_tail = options.command_tail;
  io.line_ends = options.line_ends;
  io.qb_includes = options.qb_includes;
  io.tokenized_as_text = options.tokenized_as_text;
  // Batch mode saves no settings, so it makes no folder for them.
  io.program_path = settings_program_path(own_path(), !options.batch);
}

// The host set-up, step by step: the options, the log, the configuration, the targets,
// the drives and the start folder, the files, the printer ports, the sheet, the clock and
// the rest of the options. kGoOn when the run goes on, otherwise the exit status.
int set_up_host(const std::vector<std::string>& args, HostOptions& options, Platform& io) {
  HostConfig config;
  if (int status = read_options(args, options); status != kGoOn) return status;
  if (int status = check_screen_log(options); status != kGoOn) return status;
  if (int status = read_configuration(config); status != kGoOn) return status;
  if (int status = read_targets(options, config, io.run); status != kGoOn) return status;
  if (int status = map_drives(options, io.drives); status != kGoOn) return status;
  if (!set_run_clock(options, io)) return kStatusUsage;
  io.free_space = options.free_space;
  std::error_code ec;
  std::string start_folder = std::filesystem::current_path(ec).string();
  enter_start_folder(io.drives, start_folder);
  if (int status = take_source_files(options, io, start_folder); status != kGoOn) return status;
  set_up_printer_ports(io.printer_ports, start_folder, config);
  io.printer_ports.set_sheet(pdf_sheet(options, config));
  take_run_options(options, io);
  return kGoOn;
}

// The run with the terminal, where there is one: the program run, the terminal given
// back, then the last screen and what became of the listing told.
int run_with_terminal(Platform& io, const HostOptions& options) {
  // Keys from a person at a terminal and screens that go elsewhere: nobody would see
  // what the keys answer.
  if (::isatty(STDIN_FILENO) && !::isatty(STDOUT_FILENO)) {
    std::cerr << "stelvan: standard output is not a terminal, so the screens cannot be shown; "
                 "use -o TARGET for a listing without screens\n";
    return kStatusUsage;
  }
  std::unique_ptr<ScreenLog> log;
  if (!options.screen_log.empty()) {
    log = std::make_unique<ScreenLog>(options.screen_log);
    io.screen_log = log.get();
  }
  // Before the terminal is taken over, so that its library leaves these signals to us.
  install_run_signals(restore_terminal);
  std::unique_ptr<Terminal> terminal;
  if (::isatty(STDIN_FILENO) && ::isatty(STDOUT_FILENO)) {
    std::string refusal;
    terminal = Terminal::start(&refusal);
    if (!terminal) {
      std::cerr << "stelvan: " << refusal << "\n";
      return kStatusUsage;
    }
  }
  // A printer that makes the program wait is left for a key or a signal, which the run
  // serves meanwhile; scripted keys are read only when the program waits for a key.
  if (terminal) {
    io.terminal = terminal.get();
    io.keyboard.set_source(terminal->key_source());
    io.monochrome = options.mono || terminal->monochrome();
    io.printer_ports.set_wake_fds({STDIN_FILENO, signal_wake_fd()});
  } else {
    io.keyboard.set_source(script_key_source(STDIN_FILENO));
    io.monochrome = options.mono;
    io.printer_ports.set_wake_fds({signal_wake_fd()});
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
bool listing_on_screen(const Platform& io) {
  if (!io.run.output || io.run.output->transport != Transport::standard_output) return false;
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
  io.printer_ports.set_wake_fds({signal_wake_fd()});
  io.status.set_output(STDERR_FILENO,
                       !options.quiet && ::isatty(STDERR_FILENO) && !listing_on_screen(io));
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
  if (status != kGoOn) return status;
  status = options.batch ? run_batch(io, options) : run_with_terminal(io, options);
  return finish_depfile(io, options, status);
}
