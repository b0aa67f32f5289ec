// The stop line: one formatter for the interactive runs and batch mode.
#include "runtime/stop_line.h"

#include "platform/codepage.h"
#include "platform/printer_target.h"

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

std::string stop_line(const Ctx& c, std::string_view cause) {
  const RunState& s = c.st;
  // While an include file is opened, the line being listed is its $include line in
  // the file one level up.
  int level = s.include_level;
  if (!s.opening.empty() && level > 1) --level;
  if (level < 1) level = 1;
  const std::string& file = s.source_stack[static_cast<size_t>(level)];
  const int32_t line = s.include_level >= 1 ? s.lines_read[static_cast<size_t>(level)] : 0;
  std::string printer = device_of(s.printer_device);
  if (printer.empty()) printer = s.printer_device;
  std::string subject = s.printer_failed    ? "printer " + printer
                        : s.opening.empty() ? std::string()
                                            : "include file '" + s.opening + "'";
  std::string text = "stelvan: ";
  if (c.io.run.batch) {
    if (!file.empty()) text += file + (line > 0 ? ": line " + std::to_string(line) : "") + ": ";
    if (!subject.empty()) text += subject + ": ";
  } else {
    text += "stopped";
    if (!file.empty())
      text += (line > 0 ? " at line " + std::to_string(line) + " of " : " at ") + file;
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
