// Tests of the output devices and channels: device names, printer files and commands,
// printer failures and their reports, the screen device, and exact resending.
#include "printers/printer_ports.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/lp.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>

#include "platform/drives.h"
#include "platform/printer_target.h"
#include "platform/screen.h"
#include "printers/output_channel.h"
#include "support/capture_sink.h"
#include "support/host_files.h"
#include "support/printer_targets.h"
#include "support/process.h"

namespace stelvan {
namespace {

class PrinterPortsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(tmp.path().empty());
    drives.map('C', tmp.path());
    ports.set_start_folder(tmp.path());
  }
  std::string at(const std::string& name) const { return tmp.at(name); }
  // Opens a device and attaches it to a channel; false when the open failed.
  bool open_channel(OutputChannel& channel, const std::string& name) {
    auto o = ports.open(name, drives, screen);
    EXPECT_EQ(o.error, 0) << name;
    if (o.error != 0) return false;
    channel.attach(std::move(o.sink), name);
    return true;
  }

  test::TempFolder tmp;
  Drives drives;
  PrinterPorts ports;
  Screen screen;
};

TEST(DeviceNameTest, KnowsTheDeviceNamesInAnyCase) {
  struct Case {
    const char* name;
    const char* device;
  };
  const Case cases[] = {
      {"lpt1:", "LPT1"}, {"LPT1", "LPT1"}, {"Lpt3:", "LPT3"}, {"com1:", "COM1"}, {"Com4", "COM4"},
      {"scrn:", "SCRN"}, {"Scrn", "SCRN"}, {"lpt4:", ""},     {"com5", ""},      {"lpt1::", ""},
      {"c:lpt1", ""},    {"prog.lst", ""}, {"", ""},          {":", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(device_of(c.name), c.device) << c.name;
  PrinterPorts ports;
  EXPECT_TRUE(ports.map("lpt2", test::target("/tmp/x")));
  EXPECT_FALSE(ports.map("prn", test::target("/tmp/x")));
}

TEST(DeviceFailureTest, ReportsDeviceAndDiskFailuresTheDosWay) {
  struct Case {
    int error;
    uint16_t code;
  };
  for (const Case& c :
       {Case{27, 0x8009}, Case{57, 0x800A}, Case{24, 0x8002}, Case{68, 0x8002}, Case{70, 0x800C}}) {
    DeviceFailure f = character_device_failure("LPT1", c.error);
    EXPECT_EQ(f.name, "LPT1    ");
    EXPECT_EQ(f.code, c.code) << c.error;
  }
  EXPECT_EQ(character_device_failure("SCRN", 57).name, "SCRN    ");
  EXPECT_EQ(disk_failure('c', 61).name, "C:");
  EXPECT_EQ(disk_failure('c', 61).code, 0x0C);
  EXPECT_EQ(disk_failure('D', 71).code, 0x02);

  const int ready = LP_PBUSY | LP_PSELECD | LP_PERRORP;
  EXPECT_EQ(parallel_status_error(ready), 0);
  EXPECT_EQ(parallel_status_error(ready | LP_POUTPA), 27);
  EXPECT_EQ(parallel_status_error(LP_POUTPA), 27);  // paper out wins over everything
  EXPECT_EQ(parallel_status_error(ready & ~LP_PSELECD), 24);
  EXPECT_EQ(parallel_status_error(ready & ~LP_PERRORP), 57);
  EXPECT_EQ(parallel_status_error(ready & ~LP_PBUSY), 24);
  // Off line with the error line active: an input/output error before no answer.
  EXPECT_EQ(parallel_status_error(ready & ~LP_PSELECD & ~LP_PERRORP), 57);
}

TEST_F(PrinterPortsTest, PrinterFilesAreCreatedOrEmptied) {
  tmp.file("out.prn", "OLD CONTENT THAT MUST GO");
  ASSERT_TRUE(ports.map("LPT2:", test::target(at("out.prn"))));
  OutputChannel channel;
  ASSERT_TRUE(open_channel(channel, "lpt2"));
  channel.put("HELLO\r\n");
  EXPECT_EQ(channel.set_width(255), 0);
  EXPECT_EQ(channel.close(), 0);
  EXPECT_FALSE(channel.is_open());
  EXPECT_EQ(test::read_file(at("out.prn")), "HELLO\r\n");

  // Unmapped serial ports and printers without a host port become files in the start folder.
  ASSERT_TRUE(open_channel(channel, "Com1:"));
  channel.put("C");
  EXPECT_EQ(channel.close(), 0);
  EXPECT_EQ(test::read_file(at("COM1.PRN")), "C");
  if (::access("/dev/lp2", F_OK) != 0) {
    ASSERT_TRUE(open_channel(channel, "LPT3"));
    channel.put("P");
    EXPECT_EQ(channel.close(), 0);
    EXPECT_EQ(test::read_file(at("LPT3.PRN")), "P");
  }

  // Any other name is a file on a DOS drive; an existing one is reused and emptied.
  tmp.file("list.txt", "OLD");
  ASSERT_TRUE(open_channel(channel, "C:\\LIST.TXT"));
  channel.put("NEW");
  EXPECT_EQ(channel.close(), 0);
  EXPECT_EQ(test::read_file(at("list.txt")), "NEW");
  EXPECT_FALSE(std::filesystem::exists(at("LIST.TXT")));
}

TEST_F(PrinterPortsTest, OpeningFailures) {
  struct Case {
    const char* target;  // mapped to lpt1; nullptr: open the name below as a file
    const char* name;
    int error;
    const char* failure;  // expected failure name, nullptr for none
  };
  const Case cases[] = {
      {"/dev/stelvan-no-such-port", "lpt1:", 68, "LPT1    "},
      {"/nonexistent-folder/out.prn", "lpt1:", 76, nullptr},
      {"/tmp", "lpt1:", 75, nullptr},
      {"|stelvan-no-such-command --flag", "lpt1:", 68, "LPT1    "},
      {nullptr, "c:\\nosuch\\x.lst", 76, nullptr},
      {nullptr, "c:\\*.lst", 64, nullptr},
      {nullptr, "q:\\x.lst", 71, "Q:"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target ? c.target : c.name);
    if (c.target) ports.map("lpt1", test::target(c.target));
    auto o = ports.open(c.name, drives, screen);
    EXPECT_EQ(o.error, c.error);
    EXPECT_EQ(o.sink, nullptr);
    ASSERT_EQ(o.failure.has_value(), c.failure != nullptr);
    if (c.failure) {
      EXPECT_EQ(o.failure->name, c.failure);
    }
  }
  // A NUL byte (a hand-edited settings file) is a bad file name: the host name would end
  // at it and another file, OUT.LST, would be made.
  auto o = ports.open(std::string("c:\\out.lst\0.txt", 15), drives, screen);
  EXPECT_EQ(o.error, 64);
  EXPECT_FALSE(std::filesystem::exists(at("out.lst")));
}

TEST_F(PrinterPortsTest, AFullDeviceIsAPrinterOutOfPaper) {
  ports.map("lpt1:", test::target("/dev/full"));
  OutputChannel channel;
  ASSERT_TRUE(open_channel(channel, "lpt1:"));
  channel.put("\x11\r");
  EXPECT_EQ(channel.flush(), 27);
  ASSERT_TRUE(channel.last_failure().has_value());
  EXPECT_EQ(channel.last_failure()->name, "LPT1    ");
  EXPECT_EQ(channel.last_failure()->code, 0x8009);
  EXPECT_EQ(channel.buffered(), 2u);  // nothing went out
  EXPECT_EQ(channel.close(), 27);     // closing tries to send the rest first
  EXPECT_TRUE(channel.is_open());
  channel.discard();
  EXPECT_FALSE(channel.is_open());
}

TEST_F(PrinterPortsTest, AFullDiskUnderAFilePrinterIsOutOfPaperUntilSpaceIsFreed) {
  std::string small = at("small");
  ::mkdir(small.c_str(), 0755);
  if (::mount("tmpfs", small.c_str(), "tmpfs", 0, "size=64k") != 0)
    GTEST_SKIP() << "no small file system can be mounted here";
  struct Unmount {
    std::string path;
    ~Unmount() { ::umount2(path.c_str(), MNT_DETACH); }
  } unmount{small};
  tmp.file("small/filler", std::string(32 * 1024, 'f'));
  ports.map("lpt1", test::target(small + "/LPT1.PRN"));
  std::string data;
  for (int i = 0; data.size() < 48 * 1024; ++i) data += "LINE " + std::to_string(i) + "\r\n";
  OutputChannel channel;
  ASSERT_TRUE(open_channel(channel, "lpt1:"));
  channel.put(data);
  EXPECT_EQ(channel.flush(), 27);  // a retry may help, unlike 61 (disk full)
  ASSERT_TRUE(channel.last_failure().has_value());
  EXPECT_EQ(channel.last_failure()->name, "C:");
  size_t unsent = channel.buffered();
  EXPECT_GT(unsent, 0u);
  EXPECT_EQ(channel.flush(), 27);  // still full
  EXPECT_EQ(channel.buffered(), unsent);
  std::filesystem::remove(small + "/filler");
  EXPECT_EQ(channel.close(), 0);
  EXPECT_TRUE(test::read_file(small + "/LPT1.PRN") == data);
}

TEST_F(PrinterPortsTest, ADeviceThatTakesNoBytesTimesOut) {
  int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0)
    GTEST_SKIP() << "no pseudo terminals here";
  ports.map("lpt3", test::target(::ptsname(master)));
  ports.set_device_timeout_ms(200);
  OutputChannel channel;
  ASSERT_TRUE(open_channel(channel, "lpt3"));
  channel.put(std::string(4 * 1024 * 1024, 'x'));  // far more than the terminal holds
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(channel.flush(), 24);
  auto took = std::chrono::steady_clock::now() - start;
  EXPECT_GE(took, std::chrono::milliseconds(150));
  EXPECT_LT(took, std::chrono::seconds(5));
  ASSERT_TRUE(channel.last_failure().has_value());
  EXPECT_EQ(channel.last_failure()->name, "LPT3    ");
  EXPECT_EQ(channel.last_failure()->code, 0x8002);
  EXPECT_GT(channel.buffered(), 0u);
  EXPECT_LT(channel.buffered(), 4u * 1024 * 1024);
  channel.discard();
  ::close(master);
}

TEST_F(PrinterPortsTest, APrinterCommandGetsEveryByte) {
  std::string out = at("printed.out");
  ports.map("lpt2", test::target("|dd of=" + out + " status=none"));
  std::string data;
  for (int i = 0; i < 300000; ++i) data += static_cast<char>('A' + i % 26);
  OutputChannel channel;
  ASSERT_TRUE(open_channel(channel, "LPT2:"));
  channel.put(data.substr(0, 1000));
  ASSERT_EQ(channel.flush(), 0);
  channel.put(data.substr(1000));
  EXPECT_EQ(channel.close(), 0);  // waits for the command to end
  EXPECT_TRUE(test::read_file(out) == data);
}

TEST_F(PrinterPortsTest, APrinterCommandThatEndsMakesWritesFail) {
  ports.map("lpt2", test::target("|true"));
  OutputChannel channel;
  ASSERT_TRUE(open_channel(channel, "lpt2"));
  channel.put(std::string(1024 * 1024, 'x'));  // more than a pipe holds
  EXPECT_EQ(channel.flush(), 57);
  ASSERT_TRUE(channel.last_failure().has_value());
  EXPECT_EQ(channel.last_failure()->name, "LPT2    ");
  EXPECT_EQ(channel.last_failure()->code, 0x800A);
  channel.discard();

  // Even the two bytes of the printer test fail when the command has already ended.
  ASSERT_TRUE(open_channel(channel, "lpt2"));
  channel.put("\x11\r");
  EXPECT_EQ(channel.flush(), 57);
  channel.discard();

  ports.map("lpt2", test::target("|false"));
  ASSERT_TRUE(open_channel(channel, "lpt2"));
  EXPECT_EQ(channel.close(), 57);  // the command reported a failure
  // The raw stream cannot be sent again: the failure stays at every retry.
  EXPECT_TRUE(channel.is_open());
  EXPECT_EQ(channel.close(), 57);
  channel.discard();
  EXPECT_FALSE(channel.is_open());
}

TEST_F(PrinterPortsTest, TheScreenDeviceWritesLines) {
  OutputChannel channel;
  ASSERT_TRUE(open_channel(channel, "SCRN:"));
  EXPECT_EQ(channel.set_width(80), 5);
  channel.put("AB\r\nCD\rEF\nGH\r");
  ASSERT_EQ(channel.flush(), 0);
  channel.put("\nIJ");  // the LF of a CR LF split over two sends
  ASSERT_EQ(channel.close(), 0);
  const char* rows[] = {"AB", "CD", "EF", "GH", "IJ"};
  for (int r = 0; r < 5; ++r)
    EXPECT_EQ(screen.row_text(0, r + 1), std::string(rows[r]) + std::string(78, ' ')) << r;
}

TEST(OutputChannelTest, ResendsExactlyWhatDidNotGoOut) {
  auto bytes = std::make_shared<std::string>();
  OutputChannel channel;
  channel.attach(std::make_unique<test::CaptureSink>(
                     bytes, std::vector<test::CaptureSink::Failure>{{3, 27}, {3, 57}, {10, 24}}),
                 "lpt1:");
  channel.put("0123456789ABCDEFGHIJ");
  EXPECT_EQ(channel.flush(), 27);
  EXPECT_EQ(*bytes, "012");
  EXPECT_EQ(channel.buffered(), 17u);
  ASSERT_TRUE(channel.last_failure().has_value());
  EXPECT_EQ(channel.last_failure()->name, "LPT1    ");
  EXPECT_EQ(channel.last_failure()->code, 0x8009);
  EXPECT_EQ(channel.flush(), 57);  // a second failure at the same place
  EXPECT_EQ(*bytes, "012");
  channel.put("KL");
  EXPECT_EQ(channel.flush(), 24);
  EXPECT_EQ(*bytes, "0123456789");
  EXPECT_EQ(channel.last_failure()->code, 0x8002);
  EXPECT_EQ(channel.flush(), 0);
  EXPECT_EQ(channel.buffered(), 0u);
  EXPECT_EQ(*bytes, "0123456789ABCDEFGHIJKL");
  channel.put("MN");
  EXPECT_EQ(channel.close(), 0);
  EXPECT_EQ(*bytes, "0123456789ABCDEFGHIJKLMN");
}

TEST(OutputChannelTest, ManyFailuresLoseAndDoubleNothing) {
  auto bytes = std::make_shared<std::string>();
  std::vector<test::CaptureSink::Failure> plan;
  for (size_t offset = 1; offset < 200000; offset += 1 + offset % 977) plan.push_back({offset, 57});
  PrinterPorts ports;
  ports.map_sink("lpt1:", [&] { return std::make_unique<test::CaptureSink>(bytes, plan); });
  Drives drives;
  Screen screen;
  auto o = ports.open("LPT1", drives, screen);
  ASSERT_EQ(o.error, 0);
  OutputChannel channel;
  channel.attach(std::move(o.sink), "LPT1");
  std::string expected;
  size_t failures = 0;
  for (int i = 0; i < 20000; ++i) {
    std::string chunk = std::to_string(i) + "\r\n";
    expected += chunk;
    channel.put(chunk);
    if (i % 7 == 0 && channel.flush() != 0) ++failures;
  }
  while (channel.flush() != 0) ++failures;
  size_t planned = 0;
  for (const auto& f : plan) planned += f.offset < expected.size() ? 1 : 0;
  EXPECT_EQ(failures, planned);
  EXPECT_TRUE(*bytes == expected);
}

TEST_F(PrinterPortsTest, PdfPagesStayWithinWhatAPdfHolds) {
  struct Case {
    int page_length;
    int lines_per_inch;
    std::string media_box;  // width and height in points
    bool said;
  } cases[] = {
      {66, 6, "612 x 792", false},
      {32767, 1, "612 x 14400", true},  // 200 inches
      {66, 32767, "612 x 66", true},    // lines a point apart
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.page_length);
    const std::string path = at("sheet.pdf");
    ports.map("lpt1", test::target("pdf:" + path));
    PaperSetup paper;
    paper.page_length = k.page_length;
    paper.lines_per_inch = k.lines_per_inch;
    auto o = ports.open("lpt1", drives, screen, paper);
    if (o.error != 0 && ports.reports().back()->problem.find("font") != std::string::npos)
      GTEST_SKIP() << "no font for the PDF printer";
    ASSERT_EQ(o.error, 0);
    OutputChannel channel;
    channel.attach(std::move(o.sink), "lpt1:");
    channel.put("10 PRINT\r\n");
    ASSERT_EQ(channel.close(), 0);
    EXPECT_NE(
        test::run_process({"pdfinfo", path}).out.find("Page size:       " + k.media_box + " pts"),
        std::string::npos);
    EXPECT_EQ(ports.reports().back()->problem.empty(), !k.said) << ports.reports().back()->problem;
  }
}

}  // namespace
}  // namespace stelvan

namespace stelvan {
namespace {

// A sink that notes where each mark came among the bytes, and takes at most `take`
// bytes at a time, failing with 57 at each of the offsets in `fail_at`.
class MarkNotingSink : public Sink {
 public:
  MarkNotingSink(std::string& got, std::string& marks, std::vector<size_t> fail_at)
      : got_(got), marks_(marks), fail_at_(std::move(fail_at)) {}
  size_t write(const char* data, size_t n, int& error) override {
    error = 0;
    size_t n_ok = std::min<size_t>(n, 5);
    for (size_t i = 0; i < n_ok; ++i) {
      auto failure = std::find(fail_at_.begin(), fail_at_.end(), got_.size());
      if (failure != fail_at_.end()) {
        fail_at_.erase(failure);
        error = 57;
        return i;
      }
      got_ += data[i];
    }
    return n_ok;
  }
  void mark(const OutlineMark& m) override {
    marks_ += std::to_string(got_.size()) + ":" + std::to_string(m.level) + m.name + " ";
  }

 private:
  std::string& got_;
  std::string& marks_;
  std::vector<size_t> fail_at_;
};

TEST(OutputChannelMarks, GoToTheSinkOnceJustBeforeTheByteThatFollowsThem) {
  struct Case {
    std::vector<size_t> fail_at;
  } cases[] = {{{}}, {{0}}, {{3, 3, 12}}, {{11}}, {{12, 13, 22}}};
  for (const Case& c : cases) {
    std::string got, marks;
    OutputChannel channel;
    channel.attach(std::make_unique<MarkNotingSink>(got, marks, c.fail_at), "LPT1");
    channel.mark(OutlineMark{1, "MAIN"});
    channel.put("title page\f");
    channel.mark(OutlineMark{2, "A.BI"});
    channel.mark(OutlineMark{3, "B.BI"});
    channel.put("listing of B");
    int failures = 0;
    while (channel.flush() != 0) ++failures;
    channel.mark(OutlineMark{1, "NEXT"});  // a mark with nothing after it yet
    EXPECT_EQ(channel.flush(), 0);
    channel.put("!");
    while (channel.close() != 0) ++failures;
    EXPECT_EQ(failures, static_cast<int>(c.fail_at.size()));
    EXPECT_EQ(got, "title page\flisting of B!");
    EXPECT_EQ(marks, "0:1MAIN 11:2A.BI 11:3B.BI 23:1NEXT ");
  }
}

}  // namespace
}  // namespace stelvan
