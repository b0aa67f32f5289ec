// The trap runner in batch mode: a trap that would ask is not entered; the stop line
// goes to standard error and the listing of the file, or the run, ends.
#include "runtime/traps.h"

#include <gtest/gtest.h>

#include "support/machine.h"

namespace stelvan {
namespace {

int g_entered = 0;
TrapVerdict counting_trap(Ctx&, const BasicError&) {
  ++g_entered;
  return TrapVerdict::leave;
}

TEST(TrapRunner, InBatchModeATrapIsEnteredOnlyWhenItAsksNobody) {
  struct Case {
    bool batch;
    InBatch in_batch;
    bool send_failed;  // the step was a send to the printer
    const char* outcome;
    const char* stop_line;
  };
  const char* const kFileLine = "stelvan: C:\\SRC\\E.BAS: line 89: 53 FILE NOT FOUND\n";
  const char* const kPrinterLine =
      "stelvan: C:\\SRC\\E.BAS: line 89: printer LPT1: 53 FILE NOT FOUND\n";
  const Case cases[] = {
      {false, InBatch::stop_listing, false, "left", ""},
      {false, InBatch::printer_failed, false, "left", ""},
      {true, InBatch::stop_listing, false, "file stopped", kFileLine},
      {true, InBatch::stop_listing, true, "run ended 1", kPrinterLine},
      {true, InBatch::printer_failed, false, "run ended 1", kPrinterLine},
      {true, InBatch::enter_trap, false, "left", ""},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << "batch " << k.batch << ", case " << (&k - cases));
    test::TestMachine m;
    m.io.run.batch = k.batch;
    Ctx c{m.io, RunState{}};
    c.st.source_stack[1] = "C:\\SRC\\E.BAS";
    c.st.include_level = 1;
    c.st.lines_read[1] = 89;
    c.st.printer_device = "LPT1:";
    c.st.printer_failed = k.send_failed;
    g_entered = 0;
    install_trap(c, counting_trap, k.in_batch);
    std::string outcome;
    try {
      outcome = run_step(c, [] { raise_error(kFileNotFound); }) ? "done" : "left";
    } catch (const FileStopped&) {
      outcome = "file stopped";
    } catch (const ProgramEnd& end) {
      outcome = "run ended " + std::to_string(end.status);
    }
    EXPECT_EQ(outcome, k.outcome);
    EXPECT_EQ(g_entered, outcome == "left" ? 1 : 0);
    EXPECT_EQ(m.io.status.lines(), k.stop_line);
  }
}

}  // namespace
}  // namespace stelvan
