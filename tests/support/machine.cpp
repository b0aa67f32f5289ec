// The test machine: temporary drive folder, fixed clock, capturing printer; and the end of
// the program.
#include "support/machine.h"

#include <cstdlib>
#include <filesystem>

#include "main/main_flow.h"
#include "platform/clock.h"
#include "runtime/errors.h"
#include "support/screen_rows.h"
#include "text/text_ops.h"

namespace stelvan::test {

// Builds an in-process machine with its own drive folder, clock, printer and keyboard, and runs
// the program on it. The constructor wires these into io; a test then writes files or settings,
// sets keys and planned printer failures, calls run, and looks at the printer bytes, files or
// screen rows left behind. The free functions find the corpus, make listings comparable between
// runs and turn a ProgramEnd into a plain status.
std::string corpus_folder() {
  std::vector<std::filesystem::path> places;
  if (const char* env = std::getenv("STELVAN_CORPUS")) places.emplace_back(env);
  places.push_back(std::filesystem::path(STELVAN_SOURCE_DIR) / "../shared/corpus");
  places.emplace_back("/work/shared/corpus");
  for (const auto& p : places)
    if (std::filesystem::is_directory(p)) return p.string();
  return "";
}

std::string without_free_space(std::string listing) {
  const std::string files = "1 File(s)";
  for (size_t at = listing.find(files); at != std::string::npos; at = listing.find(files, at + 1)) {
    size_t end = listing.find(" bytes free", at);
    // The figure must stand on the same line as the file count. In a last line without a line feed
    // the second find gives npos, which is never below end, so that line is still changed.
    if (end == std::string::npos || listing.find('\n', at) < end) continue;
    // The replaced part stops before " bytes free": "1 File(s)   52000 bytes free" becomes "1
    // File(s) <free> bytes free".
    listing.replace(at, end - at, files + " <free>");
  }
  return listing;
}

int end_status(const std::function<void()>& fn) {
  try {
    fn();
  } catch (const ProgramEnd& end) {
    return end.status;
  }
  return -1;
}

TestMachine::TestMachine() {
  io.drives.map('C', dir);
  io.drives.set_current_drive('C');
  io.clock = std::make_unique<FixedClock>(ClockReading{1992, 9, 23, 10, 15, 30, 0});
  io.printer_ports.set_start_folder(dir);
  auto bytes = printer;
  io.printer_ports.map_sink(
      "lpt1", [this, bytes] { return std::make_unique<CaptureSink>(bytes, printer_failures); });
  io.program_path = dir + "/stelvan";
  set_keys("");
}

void TestMachine::write_file(const std::string& name, const std::string& bytes) const {
  drive.file(name, bytes);
}

std::string TestMachine::read_file(const std::string& name) const {
  return test::read_file(drive.at(name));
}

void TestMachine::write_settings(const std::string& device, int length, int width,
                                 bool page_format_control, int lpi) {
  // No line carries a label, so a value is known by its position alone. With lpi 6 the sixth line
  // holds 6 and the seventh the alternate 8.
  std::string lines[] = {"C:\\$morwe.nt$",
                         "Stelvan Full Lister",
                         device,
                         str_text(length),
                         str_text(width),
                         str_text(lpi),
                         str_text(lpi == 6 ? 8 : 6),
                         page_format_control ? "\f" : "",
                         "Printer Setup 1",
                         "Q.T.Morwent",
                         "09-23-1992",
                         "10:15:30"};
  std::string bytes;
  for (const auto& l : lines) bytes += l + "\r\n";
  write_file("$morwe.nt$", bytes);
}

ScriptedKeys& TestMachine::set_keys(const std::string& text, bool interactive) {
  return set_keys(keys_of(text), interactive);
}

ScriptedKeys& TestMachine::set_keys(std::deque<KeyPress> keys, bool interactive) {
  auto source = std::make_unique<ScriptedKeys>(std::move(keys), interactive);
  // Taken before the move hands ownership to the keyboard; the reference is good only as long as
  // that source lives.
  ScriptedKeys& script = *source;
  io.keyboard.set_source(std::move(source));
  return script;
}

int TestMachine::run(const std::string& command_tail) {
  io.command_tail = command_tail;
  return run_program(io);
}

std::string TestMachine::row(int r, int page) const {
  return row_of(io.screen, page, r);
}

}  // namespace stelvan::test
