// Parsing of the host command line, driven by the table of host options, and the help
// text made from the same table.
#include "main/host_options.h"

#include <cctype>
#include <string_view>

#include "platform/host_config.h"
#include "platform/paper_setup.h"

namespace stelvan {

namespace {

// Catches a value that is present but empty, as in "--lpt1=" or an empty next argument; a value
// missing altogether is refused earlier, in parse_host_options. A false result comes with error
// filled in, so the caller only passes it on.
bool needs_value(std::string_view option, const std::string& value, std::string& error) {
  if (!value.empty()) return true;
  error = "stelvan: option '" + std::string(option) + "' needs a value";
  return false;
}

// Splits X:FOLDER at its second character: "c:/src" is kept as 'C' and "/src". Entries stay in the
// order given, and whether the folder exists is checked later, in set_up_host.
bool take_drive(HostOptions& out, std::string_view, const std::string& value, std::string& error) {
  // The length test comes first because it guards both index accesses; it also refuses a bare "X:"
  // with no folder. The cast keeps isalpha defined for bytes above 127, which may be negative as
  // char.
  if (value.size() < 3 || !std::isalpha(static_cast<unsigned char>(value[0])) || value[1] != ':') {
    error = "stelvan: bad value for --drive: '" + value + "' (want X:FOLDER)";
    return false;
  }
  out.drives.emplace_back(static_cast<char>(std::toupper(static_cast<unsigned char>(value[0]))),
                          value.substr(2));
  return true;
}

// Shared by the seven port options. The device is the option's own name without its two dashes, so
// "--lpt2" files the target under "lpt2"; a new port therefore needs only a table row. The target
// itself is checked in set_up_host, which adds these entries after those of the configuration
// file.
bool take_port(HostOptions& out, std::string_view option, const std::string& value,
               std::string& error) {
  if (!needs_value(option, value, error)) return false;
  out.devices.emplace_back(option.substr(2), value);
  return true;
}

// Accepts the three words exactly, in lower case, and leaves line_ends as it was when the value is
// refused.
bool take_line_ends(HostOptions& out, std::string_view, const std::string& value,
                    std::string& error) {
  if (value == "auto") {
    out.line_ends = LineEnds::auto_detect;
  } else if (value == "dos") {
    out.line_ends = LineEnds::dos;
  } else if (value == "unix") {
    out.line_ends = LineEnds::unix;
  } else {
    error = "stelvan: bad value for --line-ends: '" + value + "' (want auto, dos or unix)";
    return false;
  }
  return true;
}

bool take_tokenized(HostOptions& out, std::string_view, const std::string& value,
                    std::string& error) {
  if (value != "text" && value != "bytes") {
    error = "stelvan: bad value for --tokenized: '" + value + "' (want text or bytes)";
    return false;
  }
  out.tokenized_as_text = value == "text";
  return true;
}

// The sheet is looked up into a local and stored only on success. As long as out.paper is unset,
// set_up_host falls back to the configuration file's paper and then to the system's.
bool take_paper(HostOptions& out, std::string_view, const std::string& value, std::string& error) {
  Sheet sheet;
  if (!find_sheet(value, sheet)) {
    error = "stelvan: --paper: " + unknown_paper(value);
    return false;
  }
  out.paper = sheet;
  return true;
}

bool take_qb_includes(HostOptions& out, std::string_view, const std::string&, std::string&) {
  out.qb_includes = true;
  return true;
}

// With a terminal this is combined with what the terminal reports, so it can turn monochrome on
// but its absence does not turn it off.
bool take_mono(HostOptions& out, std::string_view, const std::string&, std::string&) {
  out.mono = true;
  return true;
}

// Only records the name; set_up_host opens the file for appending before the run, so that a path
// that cannot be written ends as a usage error.
bool take_screen_log(HostOptions& out, std::string_view option, const std::string& value,
                     std::string& error) {
  if (!needs_value(option, value, error)) return false;
  out.screen_log = value;
  return true;
}

// The value is parsed here so that a bad one is a usage error. fixed_clock stays unset unless
// parsing succeeds, and set_up_host replaces the platform's clock only when it is set.
bool take_fixed_clock(HostOptions& out, std::string_view, const std::string& value,
                      std::string& error) {
  ClockReading r;
  if (!parse_clock_instant(value, r)) {
    error = "stelvan: bad value for --fixed-clock: '" + value + "' (want YYYY-MM-DDTHH:MM:SS)";
    return false;
  }
  out.fixed_clock = r;
  return true;
}

bool take_batch(HostOptions& out, std::string_view, const std::string&, std::string&) {
  out.batch = true;
  return true;
}

// Naming an output also turns batch mode on. No option turns it off again, so -o and --batch may
// come in either order or together; of several -o targets the last one counts.
bool take_output(HostOptions& out, std::string_view option, const std::string& value,
                 std::string& error) {
  if (!needs_value(option, value, error)) return false;
  out.output = value;
  out.batch = true;
  return true;
}

// Read only by run_batch, where it suppresses the progress line; error lines are still written.
bool take_quiet(HostOptions& out, std::string_view, const std::string&, std::string&) {
  out.quiet = true;
  return true;
}

bool take_depfile(HostOptions& out, std::string_view option, const std::string& value,
                  std::string& error) {
  if (!needs_value(option, value, error)) return false;
  out.depfile = value;
  return true;
}

bool take_free_space(HostOptions& out, std::string_view, const std::string& value,
                     std::string& error) {
  // At most 15 digits: the directory entry's figure has room for 11, and more would
  // overflow no sum.
  bool digits = !value.empty() && value.size() <= 15;
  uint64_t n = 0;
  for (char ch : value) {
    if (!std::isdigit(static_cast<unsigned char>(ch))) digits = false;
    if (digits) n = n * 10 + static_cast<uint64_t>(ch - '0');
  }
  if (!digits) {
    error = "stelvan: bad value for --free-space: '" + value + "' (want a number of bytes)";
    return false;
  }
  out.free_space = n;
  return true;
}

// A whole number from low to high, the range of the setup screen's answer.
bool take_number(std::string_view option, const std::string& value, int low, int high,
                 std::optional<int>& into, std::string& error) {
  int n = 0;
  // At most six characters are accepted, which keeps n at 999999 or below, so the sum cannot
  // overflow an int. The limit counts leading zeros too: "000080" gives 80, but "0000080" is
  // refused.
  bool digits = !value.empty() && value.size() <= 6;
  for (char ch : value) {
    // Once a character is not a digit the flag stays false and n stops growing. A sign counts as
    // such a character, so "-5" and "+5" are refused whatever the range. For "132", n goes 1, 13,
    // 132.
    if (!std::isdigit(static_cast<unsigned char>(ch))) digits = false;
    if (digits) n = n * 10 + (ch - '0');
  }
  if (!digits || n < low || n > high) {
    error = "stelvan: bad value for " + std::string(option) + ": '" + value + "' (want " +
            std::to_string(low) + " to " + std::to_string(high) + ")";
    return false;
  }
  // Reached only with a value in range; after a refusal the setting keeps what it held before,
  // which for an option not given is unset.
  into = n;
  return true;
}

bool take_width(HostOptions& out, std::string_view option, const std::string& value,
                std::string& error) {
  return take_number(option, value, 1, kMaxPageWidth, out.layout.width, error);
}

bool take_length(HostOptions& out, std::string_view option, const std::string& value,
                 std::string& error) {
  return take_number(option, value, 1, 32767, out.layout.length, error);
}

// Compares the whole text rather than a number, so "06" or "6.0" is refused. After that test the
// value is a single digit, and subtracting '0' from it gives 6 or 8.
bool take_lpi(HostOptions& out, std::string_view option, const std::string& value,
              std::string& error) {
  if (value != "6" && value != "8") {
    error = "stelvan: bad value for " + std::string(option) + ": '" + value + "' (want 6 or 8)";
    return false;
  }
  out.layout.lines_per_inch = value[0] - '0';
  return true;
}

bool take_page_format(HostOptions& out, std::string_view option, const std::string& value,
                      std::string& error) {
  if (value != "on" && value != "off") {
    error = "stelvan: bad value for " + std::string(option) + ": '" + value + "' (want on or off)";
    return false;
  }
  out.layout.page_format = value == "on";
  return true;
}

// Serves both --includes and --no-includes and tells them apart by the table name it is handed. If
// both are given, the later one wins.
bool take_includes(HostOptions& out, std::string_view option, const std::string&, std::string&) {
  out.layout.includes = option == "--includes";
  return true;
}

// Only sets a flag: the help is printed once the whole command line has parsed, so a bad option
// after --help is still reported as an error. When --version is given too, help is answered first.
bool take_help(HostOptions& out, std::string_view, const std::string&, std::string&) {
  out.help = true;
  return true;
}

bool take_version(HostOptions& out, std::string_view, const std::string&, std::string&) {
  out.version = true;
  return true;
}

// Matches whole names only, so an abbreviation such as "--out" is unknown. The null test must come
// before the short name is compared, since a string_view cannot be made from a null pointer. The
// result points into the static table and stays valid for the whole run.
const HostOption* find_option(std::string_view name) {
  for (const HostOption& o : host_option_table())
    if (name == o.name || (o.short_name != nullptr && name == o.short_name)) return &o;
  return nullptr;
}

// A word such as /n=PATH, /N=X or /X: a switch of the DOS command tail, not a host file.
bool is_dos_switch(const std::string& word) {
  return word.size() >= 2 && word[0] == '/' && std::isalpha(static_cast<unsigned char>(word[1])) &&
         (word.size() == 2 || word[2] == '=' || word[2] == ':');
}

// Only the lower-case form counts. "/N=..." is still a DOS switch, but it goes into the tail with
// its slashes unchanged and does not name a source file here.
bool is_source_option(const std::string& word) {
  return word.rfind("/n=", 0) == 0;
}

}  // namespace

const std::vector<HostOption>& host_option_table() {
  static const std::string width_help =
      "page width, 1 to " + std::to_string(kMaxPageWidth) + " characters, for this run";
  static const std::vector<HostOption> table = {
      {"--drive", nullptr, "X:DIR",
       "drive X is the host folder DIR (repeatable; the\ndefault C: is /)", take_drive},
      {"--lpt1", nullptr, "TARGET",
       "where printer LPT1 writes (also --lpt2, --lpt3,\n--com1, --com2, --com3, --com4): a file, "
       "a\n"
       "device such as /dev/usb/lp0, or |COMMAND (run\nwithout a shell, as in\n"
       "\"--lpt1=|lp -d office -o raw\");\ndefault LPTn.PRN or COMn.PRN in the start "
       "folder;\npdf:TARGET or text:TARGET prints rendered pages\n(--lpt1=pdf:listing.pdf), as "
       "does a file\nnamed .pdf or .txt (raw:FILE keeps the raw\nstream); through CUPS "
       "use\n\"--lpt1=pdf:|lp -d QUEUE\" (the raw stream only\nwith -o raw, to a "
       "raw queue); kept too in\n~/.config/stelvan/stelvan.conf (lpt1 = pdf:|lp)",
       take_port},
      {"--lpt2", nullptr, "TARGET", nullptr, take_port},
      {"--lpt3", nullptr, "TARGET", nullptr, take_port},
      {"--com1", nullptr, "TARGET", nullptr, take_port},
      {"--com2", nullptr, "TARGET", nullptr, take_port},
      {"--com3", nullptr, "TARGET", nullptr, take_port},
      {"--com4", nullptr, "TARGET", nullptr, take_port},
      {"--paper", nullptr, "NAME",
       "the paper the PDF printer prints on: a4, letter,\nlegal or another name the paper library "
       "knows\n(paperconf -a), or continuous for fanfold pages\n8.5 inches wide; default the "
       "system's paper\n(PAPERSIZE, /etc/papersize); also paper = NAME\nin stelvan.conf",
       take_paper},
      {"--line-ends", nullptr, "auto|dos|unix",
       "where the lines of a source file end: dos at a\ncarriage return (a line feed after it "
       "belongs to\nit), unix at a line feed too, auto (the default)\nas unix for a file whose "
       "first 64 KiB hold line\nfeeds and no carriage return, else as dos",
       take_line_ends},
      {"--tokenized", nullptr, "text|bytes",
       "how a GW-BASIC or BASICA program saved in its\ntokenized form is listed: text (the "
       "default), as\nthe lines its LIST shows, or bytes, as it stands",
       take_tokenized},
      {"--qb-includes", nullptr, nullptr,
       "when include files are listed, follow the\nQuickBASIC form '$INCLUDE: 'NAME' (also after\n"
       "REM) too",
       take_qb_includes},
      {"--batch", nullptr, nullptr,
       "list with no screens and no keys, the files in\nturn (FILE...), to the printer of the "
       "settings;\nerrors are one line each on standard error",
       take_batch},
      {"--output", "-o", "TARGET",
       "list in batch mode to TARGET: any --lpt1 target,\nor - for standard output (also "
       "pdf:-, text:-)",
       take_output},
      {"--quiet", "-q", nullptr,
       "nothing on standard error when the listing is\ncomplete (no progress line, no line on "
       "where\nit "
       "went); errors are still told",
       take_quiet},
      {"--depfile", nullptr, "FILE",
       "after a complete listing to a file (-o), write\nto FILE the make rule 'TARGET: FILE "
       "INCLUDE...'\nof the source and include files read",
       take_depfile},
      {"--width", nullptr, "N", width_help.c_str(), take_width},
      {"--length", nullptr, "N", "page length, 1 to 32767 lines, for this run", take_length},
      {"--lpi", nullptr, "6|8",
       "lines per inch for this run (the page length\nrescaled as key 4 "
       "does)",
       take_lpi},
      {"--page-format", nullptr, "on|off",
       "page format control (ejects and page headers)\nfor this run", take_page_format},
      {"--includes", nullptr, nullptr,
       "list the $include files too (the include\nquestion is not asked)", take_includes},
      {"--no-includes", nullptr, nullptr, "list the main file only (not asked either)",
       take_includes},
      {"--mono", nullptr, nullptr, "run as on a single-page monochrome display", take_mono},
      {"--screen-log", nullptr, "FILE",
       "append the visible screen to FILE at every wait\nand at the end", take_screen_log},
      {"--fixed-clock", nullptr, "YYYY-MM-DDTHH:MM:SS",
       "start the clock at that instant; timed waits pass\nat once (without it, SOURCE_DATE_EPOCH "
       "in the\nenvironment sets the instant, in UTC)",
       take_fixed_clock},
      {"--free-space", nullptr, "BYTES",
       "the bytes free that the title page's directory\nentry shows, instead of the drive's",
       take_free_space},
      {"--help", "-h", nullptr, "show this help and exit", take_help},
      {"--version", nullptr, nullptr, "show the version and exit", take_version},
  };
  return table;
}

bool parse_host_options(const std::vector<std::string>& args, HostOptions& out,
                        std::string& error) {
  std::string tail;
  bool options_ended = false;
  bool source_option = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (!options_ended && arg == "--") {
      options_ended = true;
      continue;
    }
    if (!options_ended && arg.size() > 1 && arg[0] == '-') {
      size_t eq = arg.rfind("--", 0) == 0 ? arg.find('=') : std::string::npos;
      std::string name = arg.substr(0, eq);
      const HostOption* option = find_option(name);
      if (option == nullptr) {
        error = "stelvan: unknown option '" + name + "'";
        return false;
      }
      std::string value;
      if (option->value_name == nullptr) {
        if (eq != std::string::npos) {
          error = "stelvan: option '" + name + "' takes no value";
          return false;
        }
      } else if (eq != std::string::npos) {
        value = arg.substr(eq + 1);
      } else if (i + 1 < args.size()) {
        value = args[++i];
      } else {
        error = "stelvan: option '" + name + "' needs a value";
        return false;
      }
      if (!option->take(out, option->name, value, error)) return false;
      continue;
    }
    if (!options_ended && is_dos_switch(arg)) {
      std::string word = arg;
      // Slashes in the source path stand for backslashes, which host shells eat.
      if (is_source_option(word)) {
        source_option = true;
        for (size_t k = 3; k < word.size(); ++k)
          if (word[k] == '/') word[k] = '\\';
        if (word.size() > 3) out.dos_files.push_back(word.substr(3));
      }
      tail += (tail.empty() ? "" : " ") + word;
      continue;
    }
    out.source_files.push_back(arg);
  }
  if (!out.source_files.empty() && source_option) {
    error = "stelvan: give the source files either as FILE or as /n=PATH, not both";
    return false;
  }
  if (!out.batch && out.source_files.size() + out.dos_files.size() > 1) {
    const std::vector<std::string>& files =
        out.source_files.empty() ? out.dos_files : out.source_files;
    error = "stelvan: more than one file to list: '" + files[0] + "' and '" + files[1] +
            "' (several files are listed in batch mode: --batch or -o)";
    return false;
  }
  if (!out.batch) {
    for (const std::string& file : out.source_files)
      if (file == "-") {
        error = "stelvan: '-' (standard input) is listed in batch mode only (--batch or -o)";
        return false;
      }
  }
  if (out.batch && out.source_files.empty() && out.dos_files.empty() && !out.help && !out.version) {
    error = "stelvan: batch mode needs the files to list";
    return false;
  }
  out.command_tail = tail;
  return true;
}

std::string help_text() {
  constexpr size_t kTextColumn = 24;
  std::string text =
      "Usage: stelvan [OPTION]... [FILE]\n"
      "  or:  stelvan [OPTION]... /n=PATH\n"
      "  or:  stelvan --batch [OPTION]... FILE...\n"
      "  or:  stelvan -o TARGET [OPTION]... FILE...\n"
      "Prints a complete listing of a BASIC source file.\n"
      "\n"
      "  FILE                  the source file as a host path (absolute, or\n"
      "                        relative to the current folder), listed under its\n"
      "                        DOS name (C:\\HOME\\ME\\PROG.BAS); several in batch mode,\n"
      "                        where - is standard input (listed as STDIN); a pipe\n"
      "                        or a device is read to its end before it is listed\n"
      "  /n=PATH               the source file as a DOS path (c:\\src\\prog.bas; /\n"
      "                        may be used for \\); without FILE or /n= the file\n"
      "                        finder starts\n"
      "\n";
  for (const HostOption& o : host_option_table()) {
    if (o.help == nullptr) continue;
    std::string left = o.short_name != nullptr ? std::string("  ") + o.short_name + ", " : "      ";
    left += o.name;
    if (o.value_name != nullptr) left += std::string("=") + o.value_name;
    if (left.size() + 2 > kTextColumn) {
      text += left + "\n";
      left.clear();
    }
    std::string_view help = o.help;
    while (!help.empty()) {
      size_t end = help.find('\n');
      left.resize(kTextColumn, ' ');
      text += left + std::string(help.substr(0, end)) + "\n";
      left.clear();
      help = end == std::string_view::npos ? std::string_view() : help.substr(end + 1);
    }
  }
  text +=
      "\n"
      "Keys: Escape or Scroll Lock pause the program (F12 stands in for Scroll Lock\n"
      "where the terminal cannot report it); Ctrl+C is Ctrl+Break and stops it.\n"
      "\n"
      "Exit status: 0 when every listing reached its end; 1 when a listing stopped on\n"
      "an error or a file could not be listed (also \"file blank\" and a refused file\n"
      "type); 2 for a usage error; 130 when the run was ended before its end (the\n"
      "pause screen's stop, Ctrl+Break, SIGTERM or SIGHUP, a terminal that went away,\n"
      "scripted keys that ran out where a screen needed one); 141 (SIGPIPE) when the\n"
      "reader of -o - quits first.\n";
  return text;
}

std::string version_text() {
  return "Stelvan Full Lister 0.67\n"
         "Copyright (C) 2026 Stelvan maintainers\n"
         "License MIT: the Expat licence <https://opensource.org/license/mit>\n"
         "This is free software: you are free to change and redistribute it.\n"
         "There is NO WARRANTY, to the extent permitted by law.\n";
}

}  // namespace stelvan
