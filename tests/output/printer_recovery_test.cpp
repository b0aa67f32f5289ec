// The printer test under its failure trap: the error report, retry or reselection of
// the printer, and the stop; with test printers and with real host devices.
#include "output/printer_recovery.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "output/output_setup.h"
#include "output/setup_fixture.h"
#include "support/printer_targets.h"

namespace stelvan {
namespace {

using test::row_with;

const std::string kQuestion = "DO YOU WANT TO RESELECT THE PRINTER  Y/N ?";

class PrinterRecovery : public test::SetupTest {
 protected:
  // LPT2 as a working printer.
  std::shared_ptr<std::string> lpt2 = std::make_shared<std::string>();
  void map_lpt2() {
    m.io.printer_ports.map_sink(
        "lpt2", [bytes = lpt2] { return std::make_unique<test::CaptureSink>(bytes); });
  }
  // LPT1 fails with error at its first test only; later openings work.
  void lpt1_fails_once(int error) {
    m.io.printer_ports.map_sink("lpt1", [this, error, opened = 0]() mutable {
      std::vector<test::CaptureSink::Failure> plan;
      if (opened++ == 0) plan.push_back({0, error});
      return std::make_unique<test::CaptureSink>(m.printer, plan);
    });
  }
  // The row of the screen that ends the program through fatal_stop.
  bool final_line_shows(const std::string& text) const {
    for (int r = 1; r <= 25; ++r)
      if (m.io.screen.row_text(0, r).rfind(text, 0) == 0) return true;
    return false;
  }
};

TEST_F(PrinterRecovery, AnyAnswerButYSendsTheTestAgain) {
  for (int error : {kOutOfPaper, kDeviceIoError, kDeviceTimeout}) {
    for (std::string answer : {"n", "yes", "", " N,Y"}) {
      SCOPED_TRACE(std::to_string(error) + " '" + answer + "'");
      m.printer->clear();
      m.printer_failures = {{0, error}};
      // Setup accepted, report answered with Enter, the question, the notice.
      auto watch = keys(
          "\r"
          "\r" +
          answer +
          "\r"
          "\r");
      run_output_setup(c, c.st.settings_path);
      EXPECT_EQ(*m.printer, "\x11\r");
      ASSERT_EQ(watch->seen.size(), answer.size() + 4);
      EXPECT_EQ(watch->seen[1].visible, 1);  // the report
      const auto& question = watch->seen[2];
      EXPECT_EQ(question.visible, 2);
      EXPECT_EQ(question.rows[1], row_with({{24, "PRINTER SELECTED WAS lpt1:"}}));
      EXPECT_EQ(question.rows[5], "                             Program Setup Screen");
      EXPECT_EQ(question.rows[22], kQuestion);
      EXPECT_EQ(c.st.trapped_error, static_cast<float>(error));
      EXPECT_EQ(c.st.active_trap, &general_error_trap);
      EXPECT_FALSE(settings_exist());
    }
  }
}

TEST_F(PrinterRecovery, YGoesBackToTheSetupScreenToChooseAnotherPrinter) {
  map_lpt2();
  m.printer_failures = {{0, kOutOfPaper}};
  auto watch = keys(
      "\r"
      "\r"
      "y\r"
      "12y"
      "\r"
      "\r");
  run_output_setup(c, c.st.settings_path);
  ASSERT_EQ(watch->seen.size(), 9u);
  const auto& again = watch->seen[4];  // the setup screen as it was
  EXPECT_EQ(again.visible, 2);
  EXPECT_EQ(again.rows[8], row_with({{1, "    1: Current Printer      :"}, {33, "lpt1:"}}));
  EXPECT_EQ(again.rows[1], "");
  EXPECT_EQ(again.rows[22], "    Enter Number to change  or  'cr' to accept all Above :");
  EXPECT_EQ(watch->seen[5].rows[22], " WHICH PRINTER ?    ENTER CHOICE");
  EXPECT_EQ(*m.printer, "");
  EXPECT_EQ(*lpt2, "\x11\r");
  EXPECT_EQ(m.read_file("$morwe.nt$").substr(0, 43),
            "C:\\$morwe.nt$\r\nStelvan Full Lister\r\nlpt2:\r\n");
}

TEST_F(PrinterRecovery, ChangesMadeBeforeAReselectionAreStillSaved) {
  lpt1_fails_once(kOutOfPaper);
  keys(
      "23y"
      "\r"
      "\r"
      "Y\r"
      "\r"
      "\r");
  run_output_setup(c, c.st.settings_path);
  EXPECT_EQ(*m.printer, "\x11\r");
  EXPECT_EQ(c.st.page_width, 96);
  EXPECT_NE(m.read_file("$morwe.nt$").find("\r\n 96\r\n"), std::string::npos);
}

TEST_F(PrinterRecovery, QuitInTheReportEndsTheProgram) {
  m.printer_failures = {{0, kOutOfPaper}};
  auto watch = keys(
      "\r"
      "q\r"
      "\r");
  EXPECT_EQ(test::end_status([&] { run_output_setup(c, c.st.settings_path); }), 1);
  EXPECT_EQ(watch->seen.size(), 3u);
  EXPECT_TRUE(final_line_shows("Error 27"));
  EXPECT_FALSE(settings_exist());
}

TEST_F(PrinterRecovery, ScreenDeviceRefusesTheLineWidthAndStops) {
  m.write_file("$morwe.nt$",
               "N\r\nT\r\nScrn:\r\n 66\r\n 80\r\n 6\r\n 8\r\n\f\r\nP\r\nQ\r\nD\r\nT\r\n");
  keys(
      "\r"
      "\r"
      "\r");
  EXPECT_EQ(test::end_status([&] { run_output_setup(c, c.st.settings_path); }), 1);
  EXPECT_TRUE(final_line_shows("Error 5"));
}

TEST_F(PrinterRecovery, LongDeviceNameIsShownFromColumnOne) {
  // A file name from a hand-edited settings file whose folders are made while the
  // question is shown: the retry then creates the file.
  const std::string name =
      "C:\\NOSUCHD1\\NOSUCHD2\\NOSUCHD3\\NOSUCHD4\\NOSUCHD5\\NOSUCHD6\\LIST.TXT";
  m.write_file("$morwe.nt$",
               "N\r\nT\r\n" + name + "\r\n 66\r\n 80\r\n 6\r\n 8\r\n\f\r\nP\r\nQ\r\nD\r\nT\r\n");
  auto watch = keys(
      "\r"
      "\r"
      "n\r"
      "\r");
  watch->before_key[2] = [&] {
    std::filesystem::create_directories(m.dir +
                                        "/NOSUCHD1/NOSUCHD2/NOSUCHD3/NOSUCHD4/NOSUCHD5/NOSUCHD6");
  };
  run_output_setup(c, c.st.settings_path);
  const std::string line = "PRINTER SELECTED WAS " + name;
  EXPECT_EQ(watch->seen[2].rows[1], line.substr(0, 80));
  EXPECT_EQ(watch->seen[2].rows[2], line.substr(80));
  EXPECT_EQ(m.read_file("NOSUCHD1/NOSUCHD2/NOSUCHD3/NOSUCHD4/NOSUCHD5/NOSUCHD6/LIST.TXT"),
            "\x11\r");
}

// Printers of the host: each failure reaches the question, and once its cause is gone
// the setup ends normally.
class HostPrinterFailure : public PrinterRecovery {
 protected:
  void SetUp() override { m.io.printer_ports.set_device_timeout_ms(100); }
  std::string fifo() {
    std::string path = m.dir + "/printer.fifo";
    EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0);
    return path;
  }
  std::string drain(int fd) {
    std::string got;
    char buf[4096];
    ssize_t n;
    while ((n = ::read(fd, buf, sizeof buf)) > 0) got.append(buf, static_cast<size_t>(n));
    return got;
  }
};

TEST_F(HostPrinterFailure, PrinterFileInAMissingFolder) {
  m.io.printer_ports.map("lpt1", test::target(m.dir + "/spool/LPT1.PRN"));
  auto watch = keys(
      "\r"
      "\r"
      "n\r"
      "\r");
  watch->before_key[2] = [&] { std::filesystem::create_directory(m.dir + "/spool"); };
  run_output_setup(c, c.st.settings_path);
  EXPECT_EQ(watch->seen[2].rows[22], kQuestion);
  // The file takes its place once the channel is closed.
  ASSERT_EQ(c.st.listing.close(), 0);
  EXPECT_EQ(m.read_file("spool/LPT1.PRN"), "\x11\r");
}

TEST_F(HostPrinterFailure, PortThatCannotBeOpened) {
  // A port nobody listens on cannot be opened; a listener makes the retry work.
  std::string port = fifo();
  m.io.printer_ports.map("lpt1", test::target(port));
  int reader = -1;
  auto watch = keys(
      "\r"
      "\r"
      "n\r"
      "\r");
  watch->before_key[2] = [&] { reader = ::open(port.c_str(), O_RDONLY | O_NONBLOCK); };
  run_output_setup(c, c.st.settings_path);
  EXPECT_EQ(watch->seen[2].rows[22], kQuestion);
  ASSERT_GE(reader, 0);
  EXPECT_EQ(drain(reader), "\x11\r");
  ::close(reader);
}

TEST_F(HostPrinterFailure, PortThatDoesNotAnswer) {
  std::string port = fifo();
  int reader = ::open(port.c_str(), O_RDONLY | O_NONBLOCK);
  int filler = ::open(port.c_str(), O_WRONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  ASSERT_GE(filler, 0);
  std::string block(4096, 'x');
  while (::write(filler, block.data(), block.size()) > 0) {
  }
  m.io.printer_ports.map("lpt1", test::target(port));
  auto watch = keys(
      "\r"
      "\r"
      "n\r"
      "\r");
  watch->before_key[2] = [&] { drain(reader); };  // the printer takes its bytes again
  run_output_setup(c, c.st.settings_path);
  EXPECT_EQ(c.st.trapped_error, static_cast<float>(kDeviceTimeout));
  EXPECT_EQ(watch->seen[2].rows[22], kQuestion);
  EXPECT_EQ(drain(reader), "\x11\r");
  ::close(filler);
  ::close(reader);
}

TEST_F(HostPrinterFailure, FullDeviceIsOutOfPaperAndAnotherPrinterIsTaken) {
  m.io.printer_ports.map("lpt1", test::target("/dev/full"));
  auto watch = keys(
      "\r"
      "\r"
      "y\r"
      "\r"
      "\r");
  // The printer is swapped while the question is shown; the setup is accepted again.
  watch->before_key[2] = [&] { m.io.printer_ports.map("lpt1", test::target(m.dir + "/LPT1.PRN")); };
  run_output_setup(c, c.st.settings_path);
  EXPECT_EQ(c.st.trapped_error, static_cast<float>(kOutOfPaper));
  EXPECT_EQ(watch->seen[2].rows[22], kQuestion);
  EXPECT_EQ(watch->seen[4].rows[5], "                             Program Setup Screen");
  ASSERT_EQ(c.st.listing.close(), 0);
  EXPECT_EQ(m.read_file("LPT1.PRN"), "\x11\r");
}

TEST_F(HostPrinterFailure, PrinterCommandThatEndsAtOnceIsAnInputOutputError) {
  m.io.printer_ports.map("lpt1", test::target("|true"));
  auto watch = keys(
      "\r"
      "\r"
      "y\r"
      "\r"
      "\r");
  watch->before_key[2] = [&] {
    m.io.printer_ports.map("lpt1", test::target("|dd status=none of=" + m.dir + "/OUT.PRN"));
  };
  run_output_setup(c, c.st.settings_path);
  EXPECT_EQ(c.st.trapped_error, static_cast<float>(kDeviceIoError));
  EXPECT_EQ(watch->seen[2].rows[22], kQuestion);
  c.st.listing.close();
  EXPECT_EQ(m.read_file("OUT.PRN"), "\x11\r");
}

}  // namespace
}  // namespace stelvan
