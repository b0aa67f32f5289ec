// The settings file: items read the way the file's lines were always read (leading
// blanks skipped, a comma or the line end ends an item, double quotes enclose one), and
// a write that replaces the file only once the new one is complete.
#include "output/settings_file.h"

#include <cstdio>

#include "output/whole_numbers.h"
#include "platform/clock.h"
#include "platform/paper_setup.h"
#include "runtime/console.h"
#include "runtime/events.h"
#include "runtime/traps.h"
#include "shell/error_report.h"
#include "text/text_ops.h"

namespace stelvan {

namespace {

constexpr int kHeaderLines = 2;
constexpr int kTrailerLines = 4;
constexpr const char* kMarker = "Q.T.Morwent";

// The record file's trap: the read or write goes to its end at once.
TrapVerdict record_file_trap(Ctx&, const BasicError&) {
  return TrapVerdict::leave;
}

[[noreturn]] void incorrect_operation(Ctx& c) {
  cls(c);
  print_line(c, "incorrect operation ");
  wait_seconds(c, 5);
  throw ProgramEnd{kStatusFailed};
}

// The bytes of the file, taken one at a time; EOF after the last.
struct ItemReader {
  std::string_view bytes;
  size_t at = 0;
  int get() { return at < bytes.size() ? static_cast<unsigned char>(bytes[at++]) : EOF; }
};

// The next item of the file: leading blanks (and the line feed of the last line end)
// skipped; a double-quoted item runs to the closing quote, the rest of it up to the
// comma or line end is dropped; otherwise the item ends at a comma, a carriage return
// or the end of the file, with tabs and line feeds inside it dropped.
// 0, or 62 when no item is left.
int read_item(ItemReader& f, std::string& item) {
  item.clear();
  int ch = f.get();
  while (ch == ' ' || ch == '\n') ch = f.get();
  if (ch == EOF) return kInputPastEnd;
  if (ch == '"') {
    for (ch = f.get(); ch != EOF && ch != '"'; ch = f.get()) item += static_cast<char>(ch);
    if (ch == '"') ch = f.get();
    while (ch != EOF && ch != ',' && ch != '\r') ch = f.get();
  } else {
    for (; ch != EOF && ch != ',' && ch != '\r'; ch = f.get())
      if (ch != '\t' && ch != '\n') item += static_cast<char>(ch);
  }
  return 0;
}

// The items of the file: the header skipped, count items kept, the trailer skipped.
int read_records(Ctx& c, const std::string& file_name, std::vector<std::string>& lines, int count) {
  Drives::Resolved r = c.io.drives.resolve_existing(file_name);
  if (r.error != 0) return r.error;
  std::string bytes;
  if (int e = c.io.settings_store->read(r.host_path, bytes)) return e;
  ItemReader f{bytes};
  std::string item;
  for (int i = 0; i < kHeaderLines; ++i)
    if (int e = read_item(f, item)) return e;
  for (int i = 0; i < count; ++i)
    if (int e = read_item(f, lines[static_cast<size_t>(i)])) return e;
  for (int i = 0; i < kTrailerLines; ++i)
    if (int e = read_item(f, item)) return e;
  return 0;
}

// A number in STR-form: its leading blank is skipped on reading, and its value stays.
bool is_str_form(const std::string& line) {
  return line.size() >= 2 && line[0] == ' ' &&
         line.find_first_not_of("0123456789", 1) == std::string::npos;
}

// A line as written, so that the reader takes it back as the same text. The reader
// skips leading blanks, ends an item at a comma or a line end and drops tabs and line
// feeds, so a text with any of these, or with trailing blanks, is enclosed in double
// quotes. A text that holds a double quote cannot be enclosed (the quote would end it):
// bare, it reads back when it has none of those characters, a leading double quote
// excepted, which would open a quoted item; a tab before it keeps the item bare and is
// dropped on reading. A text that can be written neither way is written as an empty
// line, which reads as an absent value. A number in STR-form stays bare (its blank is
// only the sign's place); a text (`text`) that looks like one is enclosed too.
std::string record_line(const std::string& line, bool text = false) {
  if (line.empty()) return "\r\n";
  bool splits = line.find_first_of(",\t\r\n") != std::string::npos;
  bool blanks_lost = line.back() == ' ' || (line.front() == ' ' && (text || !is_str_form(line)));
  if (line.find('"') == std::string::npos)
    return splits || blanks_lost ? "\"" + line + "\"\r\n" : line + "\r\n";
  if (splits || line.front() == ' ') return "\r\n";
  return (line.front() == '"' ? "\t" : "") + line + "\r\n";
}

int write_records(Ctx& c, const std::string& file_name, const std::vector<std::string>& lines,
                  int count, int text_lines) {
  Drives::Resolved r = c.io.drives.resolve_new(file_name);
  if (r.error != 0) return r.error;
  ClockReading now = c.io.clock->now();
  std::string text;
  auto add_line = [&](const std::string& line) { text += record_line(line); };
  add_line(file_name);
  add_line(c.st.program_title);
  for (int i = 0; i < count; ++i)
    text += record_line(lines[static_cast<size_t>(i)], i < text_lines);
  add_line(c.st.format_tag);
  add_line(kMarker);
  add_line(date_text(now));
  add_line(time_text(now));
  return c.io.settings_store->replace(r.host_path, text);
}

// A stored number rounded down; 0 (no value, so that the default applies) when it is
// outside what the setup screen would take, from `low` to `high`.
int number_of(const std::string& item, int low, int high) {
  int value = floored_integer(read_number(item)).value_or(0);
  return value >= low && value <= high ? value : 0;
}

}  // namespace

void line_record_file(Ctx& c, const std::string& file_name, std::string_view operation,
                      std::vector<std::string>& lines, int count, int text_lines) {
  if (count < 0) count = 0;
  if (lines.size() < static_cast<size_t>(count)) lines.resize(static_cast<size_t>(count));
  install_trap(c, record_file_trap, InBatch::enter_trap);
  if (!file_name.empty()) {
    const std::string op = upper_case(operation);
    if (op == "READ") {
      if (!run_step(c, [&] { check(read_records(c, file_name, lines, count)); }))
        for (int i = 0; i < count; ++i) lines[static_cast<size_t>(i)].clear();
    } else if (op == "WRITE") {
      // A failed save is not reported: the run goes on with the values on screen.
      run_step(c, [&] { check(write_records(c, file_name, lines, count, text_lines)); });
    } else {
      install_trap(c, general_error_trap);
      incorrect_operation(c);
    }
  }
  install_trap(c, general_error_trap);
}

void settings_file(Ctx& c, const std::string& path, std::string_view operation) {
  RunState& s = c.st;
  const std::string op = upper_case(operation);
  std::vector<std::string> lines(6);
  if (op == "READ") {
    line_record_file(c, path, "read", lines, 6);
    s.printer_device = lines[0];
    s.page_length = number_of(lines[1], 1, 32767);
    s.page_width = number_of(lines[2], 1, kMaxPageWidth);
    s.lines_per_inch = number_of(lines[3], 1, 32767);
    s.alternate_lpi = number_of(lines[4], 1, 32767);
    // Page format control is the form feed or nothing.
    s.page_eject_code = lines[5] == "\f" ? lines[5] : "";
  } else if (op == "WRITE") {
    lines = {s.printer_device,           str_text(s.page_length),   str_text(s.page_width),
             str_text(s.lines_per_inch), str_text(s.alternate_lpi), s.page_eject_code};
    s.format_tag = "Printer Setup 1";
    // The device is a text, kept as typed (a blank and digits too).
    line_record_file(c, path, "write", lines, 6, 1);
  } else {
    incorrect_operation(c);
  }
}

}  // namespace stelvan
