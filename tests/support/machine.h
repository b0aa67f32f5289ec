// A whole machine for in-process tests: a temporary folder as drive C:, a fixed clock,
// a capturing printer on LPT1 and scripted keys; and running a part of the program until
// it ends.
#pragma once
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "runtime/run_state.h"
#include "support/capture_sink.h"
#include "support/host_files.h"
#include "support/scripted_keys.h"

namespace stelvan::test {

// The shared corpus of real BASIC programs: $STELVAN_CORPUS, or the corpus folder beside
// the project; "" when there is none.
std::string corpus_folder();

// A listing with the free space of its title page's directory entry left out ("1 File(s)
// <free> bytes free"): the host's figure changes from run to run.
std::string without_free_space(std::string listing);

// The exit status with which the program ends inside fn; -1 when fn returns.
int end_status(const std::function<void()>& fn);

struct TestMachine {
  Platform io;
  TempFolder drive;
  std::string dir = drive.path();  // the host folder of drive C:
  std::shared_ptr<std::string> printer = std::make_shared<std::string>();
  std::vector<CaptureSink::Failure> printer_failures;

  TestMachine();
  // Writes a file under the drive's folder (relative name, '/' separated).
  void write_file(const std::string& name, const std::string& bytes) const;
  std::string read_file(const std::string& name) const;
  // The settings file beside the program, as the setup screen writes it: `lpi` lines per
  // inch, and the other of 6 and 8 as the alternate.
  void write_settings(const std::string& device, int length, int width, bool page_format_control,
                      int lpi = 6);
  // Gives the keyboard a fresh script (interactive: a person at a terminal) and returns
  // it, for a look before each read or interruptions.
  ScriptedKeys& set_keys(const std::string& text, bool interactive = false);
  ScriptedKeys& set_keys(std::deque<KeyPress> keys, bool interactive = false);
  // Runs the whole program with the command tail; returns its exit status.
  int run(const std::string& command_tail);
  // A row of a screen page, trailing blanks removed.
  std::string row(int r, int page = 0) const;
};

}  // namespace stelvan::test
