// The stop line: one formatter for the interactive runs and batch mode.
#include "runtime/stop_line.h"

#include "platform/codepage.h"
#include "platform/printer_target.h"
#include "text/text_ops.h"

namespace stelvan {

std::string error_cause(const Ctx& c, const BasicError& e) {
  std::string_view message = error_message(e.number);
  std::string cause = std::to_string(e.number) + " " +
                      (message.empty() ? std::string("ERROR") : std::string(message));
  // A /n= path without its drive letter fails when its drive is made current.
  const std::string& main_file = c.st.source_stack[1];
  if (e.number == kIllegalFunctionCall && c.st.include_level == 0 && !main_file.empty() &&
      (main_file.size() < 2 || main_file[1] != ':'))
    cause += "; a DOS path needs its drive letter, as in /n=c:" + main_file;
  return cause;
}

namespace {

// The whole DOS path of a file opened by `path`: on the current drive when it names
// none, from the current directory of its drive when it does not start at a root.
std::string whole_dos_path(const Ctx& c, const std::string& path) {
  const bool has_drive = path.size() >= 2 && path[1] == ':';
  const char drive = has_drive ? path[0] : c.io.drives.current_drive();
  std::string rest = has_drive ? path.substr(2) : path;
  if (rest.empty() || rest[0] != '\\') {
    std::string folder = c.io.drives.current_directory(drive);
    rest = folder + (folder.ends_with('\\') ? "" : "\\") + rest;
  }
  return upper_case(std::string(1, drive) + ":" + rest);
}

}  // namespace

std::string stop_line(const Ctx& c, std::string_view cause) {
  const RunState& s = c.st;
  // While an include file is opened, the line being listed is its $include line in
  // the file one level up.
  int level = s.include_level;
  if (!s.opening.empty() && level > 1) --level;
  if (level < 1) level = 1;
  // A line of an include file is told by the include's whole DOS path, after the main
  // file: the name as written may be found in more than one folder.
  const std::string& main_file = s.source_stack[1];
  const std::string include =
      level > 1 ? whole_dos_path(c, s.source_paths[static_cast<size_t>(level)]) : "";
  const std::string& file = level > 1 ? include : s.source_stack[static_cast<size_t>(level)];
  const int32_t line = s.include_level >= 1 ? s.lines_read[static_cast<size_t>(level)] : 0;
  std::string printer = device_of(s.printer_device);
  if (printer.empty()) printer = s.printer_device;
  // A port is named with where it writes, which its number does not tell.
  if (std::string where = c.io.printer_ports.where(printer); !where.empty())
    printer += " (" + where + ")";
  std::string subject = s.printer_failed    ? "printer " + printer
                        : s.opening.empty() ? std::string()
                                            : "include file '" + s.opening + "'";
  std::string text = "stelvan: ";
  if (c.io.run.batch && level > 1) {
    text += main_file + ": include " + include + (line > 0 ? " line " + std::to_string(line) : "") +
            ": ";
    if (!subject.empty()) text += subject + ": ";
  } else if (c.io.run.batch) {
    if (!file.empty()) text += file + (line > 0 ? ": line " + std::to_string(line) : "") + ": ";
    if (!subject.empty()) text += subject + ": ";
  } else {
    text += "stopped";
    if (!file.empty())
      text += (line > 0 ? " at line " + std::to_string(line) + " of " : " at ") + file +
              (level > 1 ? " (an include of " + main_file + ")" : "");
    if (!subject.empty()) text += ": " + subject;
    text += ": ";
  }
  text += cause;
  // The channel runs ahead of the printer: the line read is not the line printed.
  if (std::optional<size_t> taken = s.listing.taken(); s.printer_failed && taken)
    text += "; the printer took " + std::to_string(*taken) + " bytes";
  return text;
}

void note_stop(Ctx& c, std::string_view cause) {
  // The DOS names are code page 437; standard error takes UTF-8.
  c.io.status.line(cp437_text_to_utf8(stop_line(c, cause)));
}

}  // namespace stelvan
