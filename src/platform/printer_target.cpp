// Reading printer targets and port names.
#include "platform/printer_target.h"

#include <sys/stat.h>

#include <array>

#include "platform/ascii_case.h"
#include "platform/printer_command.h"

namespace stelvan {

namespace {

// The forms a target may name before its destination; "raw:" keeps the raw stream for a
// file whose name would ask for another form.
struct FormRow {
  std::string_view prefix;
  TargetForm form;
};
constexpr std::array<FormRow, 3> kForms = {
    {{"pdf:", TargetForm::pdf}, {"text:", TargetForm::text}, {"raw:", TargetForm::raw}}};

// A file named without a form is rendered as its extension says (any case).
struct ExtensionRow {
  std::string_view extension;
  TargetForm form;
};
constexpr std::array<ExtensionRow, 2> kExtensions = {
    {{".PDF", TargetForm::pdf}, {".TXT", TargetForm::text}}};

TargetForm form_of_name(std::string_view path) {
  for (const ExtensionRow& row : kExtensions)
    if (path.size() > row.extension.size() &&
        upper_ascii(path.substr(path.size() - row.extension.size())) == row.extension)
      return row.form;
  return TargetForm::raw;
}

}  // namespace

// Recognises device names and checks printer targets before they are used. target_problem() relies
// on rendered_target() to look past a form prefix, then tries the words of a command with
// split_command_words() and keeps only the error. Nothing is opened or started here.
std::string device_of(std::string_view name) {
  std::string s = upper_ascii(name);
  // One colon goes: "lpt1:" matches LPT1, "lpt1::" matches nothing.
  if (!s.empty() && s.back() == ':') s.pop_back();
  static const char* const kNames[] = {"LPT1", "LPT2", "LPT3", "COM1",
                                       "COM2", "COM3", "COM4", "SCRN"};
  for (const char* known : kNames)
    if (s == known) return s;
  return "";
}

PrinterTarget path_target(std::string path, TargetForm form) {
  PrinterTarget target;
  target.form = form;
  struct stat st {};
  bool device = ::stat(path.c_str(), &st) == 0 ? S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode)
                                               : path.rfind("/dev/", 0) == 0;
  target.transport = device ? Transport::device : Transport::file;
  target.path = std::move(path);
  return target;
}

std::optional<PrinterTarget> parse_printer_target(const std::string& text, std::string& problem) {
  // A host path or command word cannot hold them: the target would be cut short.
  if (text.find('\0') != std::string::npos) {
    problem = "a NUL byte in the target";
    return std::nullopt;
  }
  if (text.find('\n') != std::string::npos) {
    problem = "a line break in the target";
    return std::nullopt;
  }
  TargetForm form = TargetForm::raw;
  bool form_named = false;
  std::string_view rest = text;
  for (const FormRow& row : kForms) {
    if (rest.substr(0, row.prefix.size()) != row.prefix) continue;
    form = row.form;
    form_named = true;
    rest.remove_prefix(row.prefix.size());
    if (rest.empty()) {
      problem = "nothing after " + text;
      return std::nullopt;
    }
    break;
  }
  if (!rest.empty() && rest[0] == '|') {
    PrinterTarget target;
    target.form = form;
    target.transport = Transport::command;
    target.command = std::string(rest.substr(1));
    if (!split_command_words(target.command, target.words, problem)) return std::nullopt;
    return target;
  }
  if (rest == "-") {
    PrinterTarget target;
    target.form = form;
    target.transport = Transport::standard_output;
    return target;
  }
  PrinterTarget target = path_target(std::string(rest), form);
  if (!form_named && target.transport == Transport::file) target.form = form_of_name(target.path);
  return target;
}

}  // namespace stelvan
