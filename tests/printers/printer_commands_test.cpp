// Tests of printer commands as printers: the arguments a command receives, its standard
// error and exit status in the report, and the report's lines.
#include <gtest/gtest.h>

#include "platform/drives.h"
#include "platform/printer_command.h"
#include "platform/printer_report.h"
#include "platform/screen.h"
#include "printers/output_channel.h"
#include "printers/printer_ports.h"
#include "support/host_files.h"
#include "support/printer_targets.h"

namespace stelvan {
namespace {

class PrinterCommandTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(folder_.empty()); }
  static std::string contents(const std::string& path) { return test::read_file(path); }
  // Sends bytes to a printer command on LPT1; the channel's error on closing.
  int print(const std::string& command, const std::string& bytes) {
    ports.map("lpt1", test::target(command));
    auto o = ports.open("lpt1", drives, screen);
    EXPECT_EQ(o.error, 0) << command;
    if (o.error != 0) return o.error;
    OutputChannel channel;
    channel.attach(std::move(o.sink), "lpt1:");
    channel.put(bytes);
    int error = channel.close();
    if (error != 0) channel.discard();
    return error;
  }

  test::TempFolder tmp_;
  std::string folder_ = tmp_.path();
  PrinterPorts ports;
  Drives drives;
  Screen screen;
};

TEST_F(PrinterCommandTest, AQuotedCommandReceivesItsArguments) {
  ASSERT_EQ(print("|tee \"" + folder_ + "/out put.prn\" '" + folder_ + "/it'\\''s.prn' " + folder_ +
                      "/back\\ slash.prn",
                  "LISTING\r\n"),
            0);
  for (const char* name : {"out put.prn", "it's.prn", "back slash.prn"})
    EXPECT_EQ(contents(folder_ + "/" + name), "LISTING\r\n") << name;
  std::string report = report_text(ports.reports());
  EXPECT_NE(report.find("stelvan: the listing went to the command \"tee "), std::string::npos)
      << report;
  EXPECT_EQ(report.find("ended with"), std::string::npos) << report;  // it ended well, silently
}

TEST_F(PrinterCommandTest, WhatAFailingCommandSaysIsKeptWithItsExitStatus) {
  // As lp does for a printer that does not exist: a message, an exit status, no reading.
  const std::string command =
      R"(sh -c 'echo "lp: The printer or class does not exist." >&2; exit 1')";
  ports.map("lpt1", test::target("|" + command));
  auto o = ports.open("lpt1", drives, screen);
  ASSERT_EQ(o.error, 0);
  OutputChannel channel;
  channel.attach(std::move(o.sink), "lpt1:");
  channel.put("\x11\r");
  EXPECT_EQ(channel.flush(), 57);
  channel.discard();
  ASSERT_EQ(ports.reports().size(), 1u);
  const PrinterReport& r = *ports.reports()[0];
  EXPECT_EQ(r.ended, "exit status 1");
  EXPECT_EQ(r.messages, "lp: The printer or class does not exist.\n");
  EXPECT_EQ(report_text(ports.reports()), "stelvan: the listing went to the command \"" + command +
                                              "\" (LPT1)\n" + "stelvan: the printer command \"" +
                                              command + "\" ended with exit status 1; it said:\n" +
                                              "lp: The printer or class does not exist.\n");
}

TEST_F(PrinterCommandTest, ALoudCommandNeitherBlocksNorFloodsTheReport) {
  // The command fills its standard error far beyond a pipe before it reads the listing.
  const std::string listing(1024 * 1024, 'L');
  ASSERT_EQ(
      print("|sh -c 'head -c 200000 /dev/zero | tr \"\\\\0\" E >&2; cat > " + folder_ + "/out.prn'",
            listing),
      0);
  EXPECT_TRUE(contents(folder_ + "/out.prn") == listing);
  const PrinterReport& r = *ports.reports().back();
  EXPECT_EQ(r.messages, std::string(CommandMessages::kKept, 'E'));
  EXPECT_EQ(r.messages_dropped, 200000 - CommandMessages::kKept);
  std::string report = report_text(ports.reports());
  EXPECT_NE(report.find("ended with exit status 0; it said:\nEEE"), std::string::npos);
  EXPECT_NE(report.find("(191808 more bytes left out)"), std::string::npos) << report.size();
}

TEST_F(PrinterCommandTest, ACommandThatCannotStartIsReported) {
  ports.map("lpt2", test::target("|stelvan-no-such-command -x"));
  auto o = ports.open("lpt2", drives, screen);
  EXPECT_EQ(o.error, 68);
  std::string report = report_text(ports.reports());
  EXPECT_EQ(
      report,
      "stelvan: LPT2: the printer command \"stelvan-no-such-command -x\" cannot be started: No "
      "such file or directory\n");
}

// Control bytes in the names the report gives (a file's path, a command as written) are
// shown as their code page 437 glyphs, never sent to the terminal as they are.
TEST_F(PrinterCommandTest, ControlBytesInTheNamesAreShownMasked) {
  struct Case {
    std::string target;
    std::string shown;  // in the report
  } cases[] = {
      {folder_ + "/red\x1b[31m.prn", "/red\xe2\x86\x90[31m.prn (LPT1)\n"},
      {"|sh -c 'cat >/dev/null; echo \"\x07\" >&2; exit 1' \x1b", "exit 1' \xe2\x86\x90\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    print(c.target, "x");
    std::string report = report_text(ports.reports());
    EXPECT_NE(report.find(c.shown), std::string::npos) << report;
    EXPECT_EQ(report.find('\x1b'), std::string::npos) << report;
  }
}

}  // namespace
}  // namespace stelvan
