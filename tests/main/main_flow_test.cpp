// The main flow's reading of the command tail.
#include "main/main_flow.h"

#include <gtest/gtest.h>

#include "support/machine.h"

namespace stelvan {
namespace {

// The key must match in case and start a word, so /N= and x/n= give nothing. The value runs to the
// next blank: A.BAS is cut before more, and a blank right after the key leaves it empty.
TEST(CommandLineOption, FindsTheKeyRespectingCase) {
  struct Case {
    const char* tail;
    const char* value;
  } cases[] = {
      {"/n=c:\\src\\prog.bas", "c:\\src\\prog.bas"},
      {"  /x /n=A.BAS  more", "A.BAS"},
      {"/N=PROG.BAS", ""},
      {"/n=", ""},
      {"/n= prog.bas", ""},
      {"", ""},
      {"x/n=a", ""},
  };
  for (const auto& t : cases) {
    test::TestMachine m;
    m.io.command_tail = t.tail;
    Ctx c{m.io, RunState{}};
    EXPECT_EQ(command_line_option(c, "/n="), t.value) << t.tail;
  }
}

}  // namespace
}  // namespace stelvan
