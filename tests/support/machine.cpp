// The test machine: temporary drive folder, fixed clock, capturing printer.
#include "support/machine.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "main/main_flow.h"
#include "platform/clock.h"
#include "text/text_ops.h"

namespace stelvan::test {

std::string corpus_folder() {
  std::vector<std::filesystem::path> places;
  if (const char* env = std::getenv("STELVAN_CORPUS")) places.emplace_back(env);
  places.push_back(std::filesystem::path(STELVAN_SOURCE_DIR) / "../shared/corpus");
  places.emplace_back("/work/shared/corpus");
  for (const auto& p : places)
    if (std::filesystem::is_directory(p)) return p.string();
  return "";
}

std::deque<KeyPress> keys_of(const std::string& text) {
  std::deque<KeyPress> keys;
  for (char ch : text) {
    KeyPress k;
    k.ch = static_cast<uint8_t>(ch);
    if (ch == '\r') k.scan = kScanEnter;
    if (ch == '\x1b') k.scan = kScanEscape;
    keys.push_back(k);
  }
  return keys;
}

KeyPress extended_key(uint8_t scan) {
  KeyPress k;
  k.scan = scan;
  return k;
}

TestMachine::TestMachine() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "stelvan-test-XXXXXX").string();
  dir = mkdtemp(tmpl.data());
  io.drives.map('C', dir);
  io.drives.set_current_drive('C');
  io.clock = std::make_unique<FixedClock>(ClockReading{1992, 9, 23, 10, 15, 30, 0});
  io.devices.set_start_folder(dir);
  auto bytes = printer;
  io.devices.map_sink(
      "lpt1", [this, bytes] { return std::make_unique<CaptureSink>(bytes, printer_failures); });
  io.program_path = dir + "/stelvan";
  set_keys("");
}

TestMachine::~TestMachine() {
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

void TestMachine::write_file(const std::string& name, const std::string& bytes) const {
  std::filesystem::path p = std::filesystem::path(dir) / name;
  std::filesystem::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << bytes;
}

std::string TestMachine::read_file(const std::string& name) const {
  std::ifstream in(std::filesystem::path(dir) / name, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void TestMachine::write_settings(const std::string& device, int length, int width,
                                 bool page_format_control) {
  std::string lines[] = {"C:\\$morwe.nt$",
                         "Stelvan Full Lister",
                         device,
                         str_text(length),
                         str_text(width),
                         " 6",
                         " 8",
                         page_format_control ? "\f" : "",
                         "Printer Setup 1",
                         "Q.T.Morwent",
                         "09-23-1992",
                         "10:15:30"};
  std::string bytes;
  for (const auto& l : lines) bytes += l + "\r\n";
  write_file("$morwe.nt$", bytes);
}

void TestMachine::set_keys(const std::string& text) {
  set_keys(keys_of(text));
}

void TestMachine::set_keys(std::deque<KeyPress> keys) {
  io.keyboard.set_source(std::make_unique<ListKeySource>(std::move(keys)));
}

int TestMachine::run(const std::string& command_tail) {
  io.command_tail = command_tail;
  return run_program(io);
}

std::string TestMachine::row(int r, int page) const {
  return strip_trailing(io.screen.row_text(page, r), " ");
}

}  // namespace stelvan::test
