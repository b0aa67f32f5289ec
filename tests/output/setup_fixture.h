// A machine with the program's shared constants and the general error trap in force,
// for tests of the output setup and its screens.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "runtime/events.h"
#include "runtime/traps.h"
#include "shell/error_report.h"
#include "shell/startup.h"
#include "support/machine.h"
#include "support/screen_rows.h"
#include "support/watched_keys.h"

namespace stelvan::test {

class SetupTest : public ::testing::Test {
 protected:
  SetupTest() {
    attach_keyboard_hook(c);
    init_shared_constants(c);
    c.st.program_title = "Stelvan Full Lister";
    install_trap(c, general_error_trap);
    c.st.settings_path = "C:\\$morwe.nt$";
  }
  std::shared_ptr<KeyWatch> keys(const std::string& text) { return watch_keys(m, text); }
  bool settings_exist() const { return !m.read_file("$morwe.nt$").empty(); }

  TestMachine m;
  Ctx c{m.io, RunState{}};
};

}  // namespace stelvan::test
