// The host command line in the form of GNU tools: options ("--name=value" or
// "--name value", "-h"; "--" ends them), at most one host file to list, and the DOS
// words ("/n=PATH" and other "/X" switches) that make up the DOS command tail.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/clock.h"
#include "platform/paper_sheet.h"
#include "platform/source_file.h"
#include "runtime/run_state.h"

namespace stelvan {

struct HostOptions {
  bool help = false;
  bool version = false;
  bool mono = false;
  std::string screen_log;
  std::optional<ClockReading> fixed_clock;
  std::vector<std::pair<char, std::string>> drives;          // letter, host folder
  std::vector<std::pair<std::string, std::string>> devices;  // "lpt1", target
  LineEnds line_ends = LineEnds::auto_detect;
  std::optional<Sheet> paper;  // --paper
  bool qb_includes = false;
  bool tokenized_as_text = true;          // --tokenized
  std::vector<std::string> source_files;  // FILE...: host paths, as given
  std::vector<std::string> dos_files;     // the /n= paths, backslashed
  bool batch = false;                     // --batch, or -o
  bool quiet = false;                     // -q: standard error silent on success
  std::optional<std::string> output;      // -o TARGET
  std::string depfile;                    // --depfile: the make rule of the files read
  std::optional<uint64_t> free_space;     // --free-space: the directory entry's bytes free
  LayoutOptions layout;
  std::string command_tail;
};

// One host option: its name ("--drive"), a short form ("-h") or nullptr, the name of its
// value in the help ("X:DIR") or nullptr when it takes none, its help text (lines
// separated by '\n'; nullptr when another option's text covers it), and what it does
// with its value, told its own name (false, with a message in error, when the value is
// bad).
struct HostOption {
  const char* name;
  const char* short_name;
  const char* value_name;
  const char* help;
  bool (*take)(HostOptions& out, std::string_view option, const std::string& value,
               std::string& error);
};

// Every host option, in the order the help lists them.
const std::vector<HostOption>& host_option_table();

// Parses the arguments after the program's name; on a usage error returns false with a
// one-line message in error.
bool parse_host_options(const std::vector<std::string>& args, HostOptions& out, std::string& error);

// The text of --help.
std::string help_text();

// The text of --version: the program and its version, the copyright and the licence.
std::string version_text();

}  // namespace stelvan
