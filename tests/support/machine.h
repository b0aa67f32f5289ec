// A whole machine for in-process tests: a temporary folder as drive C:, a fixed clock,
// a capturing printer on LPT1 and keys given as text.
#pragma once
#include <deque>
#include <memory>
#include <string>

#include "platform/devices.h"
#include "platform/keyboard.h"
#include "runtime/run_state.h"

namespace stelvan::test {

// The shared corpus of real BASIC programs: $STELVAN_CORPUS, or the corpus folder beside
// the project; "" when there is none.
std::string corpus_folder();

// Key presses for the characters of a text: "\r" is Enter, "\x1b" Escape.
std::deque<KeyPress> keys_of(const std::string& text);
// An extended key (cursor, function keys): code 0 and the scan code.
KeyPress extended_key(uint8_t scan);

struct TestMachine {
  Platform io;
  std::string dir;  // the host folder of drive C:
  std::shared_ptr<std::string> printer = std::make_shared<std::string>();
  std::vector<CaptureSink::Failure> printer_failures;

  TestMachine();
  ~TestMachine();
  // Writes a file under the drive's folder (relative name, '/' separated).
  void write_file(const std::string& name, const std::string& bytes) const;
  std::string read_file(const std::string& name) const;
  // The settings file beside the program, as the setup screen writes it.
  void write_settings(const std::string& device, int length, int width, bool page_format_control);
  void set_keys(const std::string& text);
  void set_keys(std::deque<KeyPress> keys);
  // Runs the whole program with the command tail; returns its exit status.
  int run(const std::string& command_tail);
  // A row of a screen page, trailing blanks removed.
  std::string row(int r, int page = 0) const;
};

}  // namespace stelvan::test
