// Whole runs printing to host targets: the raw, text and PDF forms of one listing agree;
// printer failures inside a PDF run change nothing in the PDF; the PDF is complete on
// every way out; a FIFO whose reader goes away is a printer failure, not the end.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <regex>
#include <thread>

#include "listing/listing_pages.h"
#include "main/main_flow.h"
#include "output/listing_channel.h"
#include "output/page_eject.h"
#include "platform/run_signals.h"
#include "printers/page_model.h"
#include "printers/rendered_printer.h"
#include "runtime/traps.h"
#include "support/listing_start.h"
#include "support/machine.h"
#include "support/process.h"
#include "support/screen_answers.h"
#include "text/text_ops.h"

namespace stelvan {
namespace {

using Failure = test::CaptureSink::Failure;

// A source of a few pages: code page 437 boxes and bars, tabs, a line that wraps.
std::string source(int lines) {
  std::string text;
  for (int i = 1; i <= lines; ++i) {
    std::string line = std::to_string(i * 10) + " PRINT \"\xc9\xcd\xcd\xbb \xb0\xb1\xb2\xdb\"\t' " +
                       std::string(static_cast<size_t>(i % 7), '*');
    if (i % 50 == 0) line += std::string(200, '=');
    text += line + "\r\n";
  }
  return text;
}

std::vector<std::string> split(const std::string& text, char at) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t end; (end = text.find(at, start)) != std::string::npos; start = end + 1)
    parts.push_back(text.substr(start, end - start));
  parts.push_back(text.substr(start));
  return parts;
}

// Each PDF page's text as the text form has it, rebuilt from where pdftotext finds each
// word (-bbox): its line from its height on the page, its column from its left edge.
std::vector<std::string> pdf_pages_by_position(const std::string& path, double line_pitch,
                                               double char_pitch) {
  const double left = 18;  // the sheet's margin: 8 inches of line centred on 8.5
  std::string html = test::run_process({"pdftotext", "-bbox", path, "-"}).out;
  std::vector<std::string> pages;
  std::vector<std::vector<std::string>> cells;  // the page's characters by line and column
  auto page_done = [&] {
    std::vector<std::string> lines;
    for (auto& line : cells) {
      std::string text;
      for (auto& cell : line) text += cell.empty() ? " " : cell;
      lines.push_back(strip_trailing(text, " "));
    }
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    std::string page;
    for (const std::string& line : lines) page += line + "\n";
    pages.push_back(page);
    cells.clear();
  };
  std::regex item(
      R"re(<page |</page>|<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="[0-9.]+" yMax="([0-9.]+)">([^<]*)</word>)re");
  for (auto it = std::sregex_iterator(html.begin(), html.end(), item); it != std::sregex_iterator();
       ++it) {
    const std::smatch& m = *it;
    if (m.str(0) == "<page ") continue;
    if (m.str(0) == "</page>") {
      page_done();
      continue;
    }
    size_t row = static_cast<size_t>((std::stod(m.str(2)) + std::stod(m.str(3))) / 2 / line_pitch);
    size_t col = static_cast<size_t>(std::lround((std::stod(m.str(1)) - left) / char_pitch));
    std::string word = m.str(4);
    for (auto [from, to] : {std::pair{"&amp;", "&"}, std::pair{"&lt;", "<"}, std::pair{"&gt;", ">"},
                            std::pair{"&quot;", "\""}, std::pair{"&apos;", "'"}})
      word = replace_all(word, from, to);
    if (cells.size() <= row) cells.resize(row + 1);
    for (size_t i = 0; i < word.size();) {
      size_t length = 1;
      while (i + length < word.size() && (word[i + length] & 0xC0) == 0x80) ++length;
      if (cells[row].size() <= col) cells[row].resize(col + 1);
      cells[row][col++] = word.substr(i, length);
      i += length;
    }
  }
  return pages;
}

bool have_poppler() {
  return test::run_process({"pdfinfo", "-v"}).status == 0;
}

// One whole run printing on LPT1 to a host target; the file it made.
struct TargetRun {
  test::TestMachine m;
  int status = -1;
  TargetRun(const std::string& form, const std::string& file, int length, int width, int lpi,
            bool page_format_control) {
    m.write_file("PROG.BAS", source(150));
    m.write_settings("lpt1:", length, width, page_format_control, lpi);
    m.io.devices.map("lpt1", form + m.dir + "/" + file);
    test::answer_screens(m, "n", {});
    status = m.run("/n=c:\\PROG.BAS");
  }
};

TEST(HostPrinters, TheRawTextAndPdfFormsOfOneRunAgree) {
  if (!have_poppler()) GTEST_SKIP() << "poppler-utils is not installed";
  struct Case {
    int length, width, lpi;
    bool page_format_control;
    double points_high;
    double pitch;  // points per character
  } cases[] = {
      {66, 80, 6, true, 792, 7.2},
      {72, 132, 8, true, 648, 72 / 17.1},
      {60, 96, 6, false, 720, 6},  // pages end by their length alone
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.length) + " lines of " + std::to_string(c.width));
    TargetRun raw("", "LPT1.PRN", c.length, c.width, c.lpi, c.page_format_control);
    TargetRun text("text:", "listing.txt", c.length, c.width, c.lpi, c.page_format_control);
    TargetRun pdf("pdf:", "listing.pdf", c.length, c.width, c.lpi, c.page_format_control);
    ASSERT_EQ(raw.status, 0);
    ASSERT_EQ(text.status, 0);
    ASSERT_EQ(pdf.status, 0);

    // The text form is the page model applied to the raw stream.
    PageModel model(c.length);
    model.feed(test::without_free_space(raw.m.read_file("LPT1.PRN")));
    model.end();
    std::string expected;
    std::vector<PrintedPage> pages = model.take_finished();
    for (size_t i = 0; i < pages.size(); ++i) expected += (i > 0 ? "\f" : "") + page_text(pages[i]);
    const std::string text_form = test::without_free_space(text.m.read_file("listing.txt"));
    EXPECT_TRUE(text_form == expected);
    std::vector<std::string> text_pages = split(text_form, '\f');
    ASSERT_GE(text_pages.size(), 3u);
    EXPECT_EQ(text_pages.size(), pages.size());

    // The PDF: one page for each, of the paper's size, and the same text in each.
    const std::string pdf_path = pdf.m.dir + "/listing.pdf";
    std::string info = test::run_process({"pdfinfo", pdf_path}).out;
    int page_count = 0;
    double wide = 0, high = 0;
    std::sscanf(info.c_str() + info.find("Pages:"), "Pages: %d", &page_count);
    std::sscanf(info.c_str() + info.find("Page size:"), "Page size: %lf x %lf", &wide, &high);
    EXPECT_EQ(page_count, static_cast<int>(text_pages.size()));
    EXPECT_DOUBLE_EQ(wide, 612);
    EXPECT_DOUBLE_EQ(high, c.points_high);
    // Every character on its line and in its column.
    std::vector<std::string> pdf_pages = pdf_pages_by_position(pdf_path, 72.0 / c.lpi, c.pitch);
    ASSERT_EQ(pdf_pages.size(), text_pages.size());
    for (size_t i = 0; i < pdf_pages.size(); ++i)
      EXPECT_EQ(test::without_free_space(pdf_pages[i]), text_pages[i]) << "page " << i + 1;

    std::string where = std::filesystem::canonical(pdf_path).string();
    EXPECT_EQ(report_text(pdf.m.io.devices.reports()),
              "stelvan: the listing went to " + where + " (LPT1, PDF, " +
                  std::to_string(page_count) + " pages)\n");
  }
}

// The listing loop's output on a PDF printer whose destination fails as planned, each
// failure answered with Enter (retry); ends the document as the end of a run does.
std::string pdf_listing(const std::vector<Failure>& plan, size_t& reports) {
  test::TestMachine m;
  auto bytes = std::make_shared<std::string>();
  const PaperSetup paper{66, 6, 80, ClockReading{2024, 1, 2, 3, 4, 5, 0}};
  m.io.devices.map_sink("lpt1", [&] {
    std::string problem;
    auto pdf = PdfDocument::start(paper, problem);
    EXPECT_NE(pdf, nullptr) << problem;
    return rendered_printer(paper.page_length, std::move(pdf),
                            std::make_unique<test::CaptureSink>(bytes, plan), nullptr);
  });
  auto seen = test::answer_screens(m, "n", std::vector<std::string>(plan.size(), ""));
  Ctx c{m.io, RunState{}};
  EXPECT_EQ(test::start_listing(c, 80, 60, "C:\\PROG.BAS"), 0);
  listing_write(c, "\x11\r");
  listing_flush(c);
  page_advance(c, 256);
  print_banner(c, "LISTING", c.st.source_stack[1], 240, c.st.page_width, true);
  for (int i = 1; i <= 400; ++i) {
    c.st.current_line = "LINE " + std::to_string(i) + " \xb3\xb0\xb1\xb2\xdb " +
                        std::string(static_cast<size_t>(i % 90), '*');
    c.st.lines_read[1] = i;
    print_listing_line(c);
  }
  page_advance(c, 256);
  listing_flush(c);
  run_step(c, [&] {
    int error = c.st.listing.close();
    if (error != 0 && c.st.listing.last_failure())
      c.st.last_device_error = *c.st.listing.last_failure();
    check(error);
  });
  reports = seen->reports.size();
  return *bytes;
}

TEST(HostPrinters, FailuresAndRetriesInsideAPdfRunLeaveThePdfAsItWouldBe) {
  size_t reports = 0;
  const std::string clean = pdf_listing({}, reports);
  ASSERT_EQ(reports, 0u);
  ASSERT_EQ(clean.rfind("%PDF-", 0), 0u);
  const size_t end = clean.size();
  struct Case {
    const char* name;
    std::vector<Failure> plan;
  } cases[] = {
      {"the first byte", {{0, 24}}},
      {"inside a page", {{end / 3, 27}}},
      {"twice at one place", {{end / 2, 57}, {end / 2, 27}}},
      {"while the document is ended", {{end - 5, 57}}},
      {"everywhere", {{1, 24}, {end / 4, 27}, {end - 1, 57}}},
  };
  for (const Case& t : cases) {
    std::string pdf = pdf_listing(t.plan, reports);
    EXPECT_EQ(reports, t.plan.size()) << t.name;
    EXPECT_TRUE(pdf == clean) << t.name << ": " << pdf.size() << " bytes, not " << end;
  }
}

// A run to a PDF printer left in the middle of the listing by a key; the PDF it made.
struct LeftRun {
  test::TestMachine m;
  int status = -1;
  LeftRun(KeyPress interrupt, const std::string& pause_answer, int runs = 1) {
    m.write_file("PROG.BAS", source(400));
    m.write_settings("lpt1:", 66, 80, true);
    m.io.devices.map("lpt1", "pdf:" + m.dir + "/listing.pdf");
    std::string keys = "n\r\r\r" + pause_answer;
    for (int i = 1; i < runs; ++i) keys += "n\r\r\r";
    // Once the listing is under way (the title page is printed).
    m.set_keys(keys, true)
        .interrupt([this] { return m.row(4).rfind("listing  ", 0) == 0; }, interrupt);
    status = m.run("/n=c:\\PROG.BAS");
  }
  int pdf_pages() {
    std::string info = test::run_process({"pdfinfo", m.dir + "/listing.pdf"}).out;
    size_t at = info.find("Pages:");
    return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + 6);
  }
};

TEST(HostPrinters, ThePdfIsCompleteOnEveryWayOut) {
  if (!have_poppler()) GTEST_SKIP() << "poppler-utils is not installed";
  {
    LeftRun stop(test::escape_key(), "s");
    EXPECT_EQ(stop.status, 130);
    EXPECT_GE(stop.pdf_pages(), 1) << "pause screen, S";
  }
  {
    LeftRun broken(test::ctrl_break_key(), "");
    EXPECT_EQ(broken.status, 130);
    EXPECT_GE(broken.pdf_pages(), 1) << "Ctrl+Break";
  }
  {
    // R: the first document is ended, and the run's second is a new, whole one.
    LeftRun restarted(test::escape_key(), "r", 2);
    EXPECT_EQ(restarted.status, 0);
    ASSERT_EQ(restarted.m.io.devices.reports().size(), 2u);
    EXPECT_GE(restarted.m.io.devices.reports()[0]->pages, 1);
    EXPECT_EQ(restarted.pdf_pages(), restarted.m.io.devices.reports()[1]->pages);
  }
  {
    // An error stop: Q at the report of a printer that fails in the middle.
    test::TestMachine m;
    m.write_file("PROG.BAS", source(400));
    m.write_settings("lpt1:", 66, 80, true);
    m.io.devices.map("lpt1", "pdf:/dev/full");
    test::answer_screens(m, "n", {"q"});
    EXPECT_EQ(m.run("/n=c:\\PROG.BAS"), 1);
  }
}

// SIGTERM or SIGHUP in the middle of the listing end the run as Ctrl+Break does: the
// document is finished where it stands and takes the place of the older one.
TEST(HostPrinters, AStopSignalFinishesThePdfInPlaceOfTheOldOne) {
  if (!have_poppler()) GTEST_SKIP() << "poppler-utils is not installed";
  install_run_signals();
  for (int sig : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(sig);
    test::TestMachine m;
    m.write_file("PROG.BAS", source(400));
    m.write_settings("lpt1:", 66, 80, true);
    m.write_file("listing.pdf", "%PDF-1.4 an older listing");
    m.io.devices.map("lpt1", "pdf:" + m.dir + "/listing.pdf");
    bool raised = false;
    m.set_keys("n\r\r\r", true).before_read = [&](bool) {
      if (!raised && m.row(4).rfind("listing  ", 0) == 0) {
        raised = true;
        ::raise(sig);
      }
    };
    EXPECT_EQ(m.run("/n=c:\\PROG.BAS"), kStatusEndedByUser);
    EXPECT_TRUE(raised);
    std::string info = test::run_process({"pdfinfo", m.dir + "/listing.pdf"}).out;
    EXPECT_NE(info.find("Pages:"), std::string::npos) << info;
    for (const auto& e : std::filesystem::directory_iterator(m.dir))
      EXPECT_NE(e.path().filename().string()[0], '.') << "left behind: " << e.path();
  }
}

TEST(HostPrinters, AFifoWhoseReaderGoesAwayIsAPrinterFailure) {
  test::TestMachine m;
  std::string text;
  for (int i = 1; i <= 2500; ++i)
    text += "LINE " + std::to_string(i) + ": PRINT \"THE QUICK BROWN FOX JUMPS OVER\"\r\n";
  m.write_file("BIG.BAS", text);
  const std::string fifo = m.dir + "/printer.fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  // The reader takes the start of the listing and goes away; if the listing stops before
  // that, it gives up after a while so that the check below reports it.
  std::atomic<size_t> taken{0};
  std::thread away([&] {
    char buf[4096];
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (taken < 10000 && std::chrono::steady_clock::now() < deadline) {
      pollfd p{reader, POLLIN, 0};
      ::poll(&p, 1, 50);
      ssize_t n = ::read(reader, buf, sizeof buf);
      if (n > 0) taken += static_cast<size_t>(n);
    }
    ::close(reader);
  });
  m.io.devices.map("lpt1", fifo);
  auto seen = test::answer_screens(m, "n", {"", "q"});
  int status = m.run("/n=c:\\BIG.BAS");
  away.join();
  EXPECT_GE(taken, 10000u);  // the listing was under way
  EXPECT_EQ(status, 1);      // stopped at the second report, not killed by SIGPIPE
  ASSERT_EQ(seen->reports.size(), 2u);
  for (const auto& report : seen->reports) {
    EXPECT_EQ(report.at(10, 40, 2), "57");
    EXPECT_EQ(report.at(11, 33, 16), "DEVICE I/O ERROR");
    EXPECT_EQ(report.at(13, 41, 1), "2");  // the retry class
    EXPECT_EQ(report.at(6, 26, 31), "LAST DEVICE IN ERROR = LPT1    ");
  }
  EXPECT_EQ(m.row(5).rfind("Error 57 at pgm-ctr: ", 0), 0u) << m.row(5);
}

}  // namespace
}  // namespace stelvan
