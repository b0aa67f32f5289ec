// What the terminal shows while a printer holds the program: before every send to the
// printer (the printer test, the title page, the listing, each retry) the screen as it
// stands has been presented, so a printer that is slow to take its bytes leaves the
// right screen up, never an error report that has been answered.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/error_numbers.h"
#include "printers/output_channel.h"
#include "printers/printer_ports.h"
#include "support/machine.h"
#include "support/screen_answers.h"
#include "support/screen_rows.h"

namespace stelvan {
namespace {

// One send as the printer saw it arrive.
struct Send {
  bool presented = false;  // the terminal was up to date with the screen
  int visible = 0;
  std::vector<std::string> rows;  // rows 1 to 25 of the visible page: rows[0] is row 1
};

struct PrinterLog {
  std::set<size_t> failing;  // sends (counted from 0) that time out
  std::vector<Send> sends;
};

// A printer that notes what the terminal shows at each send and times out on planned ones.
class WatchingPrinter : public Sink {
 public:
  WatchingPrinter(const Platform& io, std::shared_ptr<PrinterLog> log)
      : io_(io), log_(std::move(log)) {}
  size_t write(const char*, size_t n, int& error) override {
    const Screen& s = io_.screen;
    Send send{s.change_count() == io_.presented_changes, s.visible_page(), {}};
    for (int r = 1; r <= Screen::kRows; ++r) send.rows.push_back(test::row_of(s, send.visible, r));
    bool fails = log_->failing.count(log_->sends.size()) != 0;
    log_->sends.push_back(std::move(send));
    error = fails ? kDeviceTimeout : 0;
    return fails ? 0 : n;
  }

 private:
  const Platform& io_;
  std::shared_ptr<PrinterLog> log_;
};

struct Expected {
  int visible;
  int row;
  std::string text;
};

TEST(PrinterWaits, EachSendFindsTheScreenOfItsStepPresented) {
  const Expected printer_test_colour{2, 22, "TURN THE PRINTER ON"};
  const Expected printer_test_mono{0, 22, "TURN THE PRINTER ON"};
  const Expected reselect_answered{2, 22, "DO YOU WANT TO RESELECT THE PRINTER  Y/N ?"};
  const Expected title_page{0, 1, "Printing Title Pages"};
  const Expected listing{0, 4, "listing  c:\\PROG.BAS"};
  // The single page of a monochrome display is blank after the report.
  const Expected blank_after_report{0, 1, ""};
  struct Case {
    const char* name;
    bool mono;
    size_t failing;
    std::vector<Expected> sends;
  } cases[] = {
      {"title page retried", false, 1, {printer_test_colour, title_page, title_page, listing}},
      {"title page retried, --mono",
       true,
       1,
       {printer_test_mono, title_page, blank_after_report, listing}},
      {"printer test retried",
       false,
       0,
       {printer_test_colour, reselect_answered, title_page, listing}},
  };
  for (const auto& t : cases) {
    SCOPED_TRACE(t.name);
    test::TestMachine m;
    m.io.monochrome = t.mono;
    m.write_file("PROG.BAS", "10 PRINT \"HELLO\"\r\n20 END\r\n");
    auto log = std::make_shared<PrinterLog>();
    log->failing = {t.failing};
    m.io.printer_ports.map_sink("lpt1",
                                [&m, log] { return std::make_unique<WatchingPrinter>(m.io, log); });
    auto seen = test::answer_screens(m, "n", {""});
    EXPECT_EQ(m.run("/n=c:\\PROG.BAS"), 0);
    EXPECT_EQ(seen->reports.size(), 1u);
    ASSERT_EQ(log->sends.size(), t.sends.size());
    for (size_t i = 0; i < t.sends.size(); ++i) {
      const Send& send = log->sends[i];
      const Expected& want = t.sends[i];
      EXPECT_TRUE(send.presented) << "send " << i;
      EXPECT_EQ(send.visible, want.visible) << "send " << i;
      EXPECT_EQ(send.rows[static_cast<size_t>(want.row - 1)], want.text) << "send " << i;
      // An answered error report is never what the terminal shows meanwhile.
      EXPECT_NE(send.rows[22].rfind("     <CR> OR <Q>", 0), 0u) << "send " << i;
    }
  }
}

}  // namespace
}  // namespace stelvan
