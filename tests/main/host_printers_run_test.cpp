// Whole runs printing to host targets: the raw, text and PDF forms of one listing agree,
// on the fanfold page and on sheets of paper;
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

#include "listing/listing_frame.h"
#include "listing/listing_pages.h"
#include "main/main_flow.h"
#include "output/listing_channel.h"
#include "output/page_eject.h"
#include "platform/run_signals.h"
#include "printers/page_model.h"
#include "printers/rendered_printer.h"
#include "printers/sheet_layout.h"
#include "runtime/traps.h"
#include "support/host_files.h"
#include "support/listing_start.h"
#include "support/machine.h"
#include "support/printer_targets.h"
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

// A word as pdftotext finds it (-bbox): its box on the sheet in points and its text.
struct PdfWord {
  double x_min, y_min, x_max, y_max;
  std::string text;
};

// The words of each page of a PDF, in order.
std::vector<std::vector<PdfWord>> pdf_words(const std::string& path) {
  std::string html = test::run_process({"pdftotext", "-bbox", path, "-"}).out;
  std::vector<std::vector<PdfWord>> pages;
  std::regex item(
      R"re(<page |<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)" yMax="([0-9.]+)">([^<]*)</word>)re");
  for (auto it = std::sregex_iterator(html.begin(), html.end(), item); it != std::sregex_iterator();
       ++it) {
    const std::smatch& m = *it;
    if (m.str(0) == "<page ") {
      pages.emplace_back();
      continue;
    }
    std::string word = m.str(5);
    for (auto [from, to] : {std::pair{"&amp;", "&"}, std::pair{"&lt;", "<"}, std::pair{"&gt;", ">"},
                            std::pair{"&quot;", "\""}, std::pair{"&apos;", "'"}})
      word = replace_all(word, from, to);
    pages.back().push_back(
        {std::stod(m.str(1)), std::stod(m.str(2)), std::stod(m.str(3)), std::stod(m.str(4)), word});
  }
  return pages;
}

// Where the listing page's lines and columns are on the sheet: the first column's left
// edge and the first line's top, and the pitches as printed.
struct Grid {
  double left, top, line_pitch, char_pitch;
};

// Each PDF page's text as the text form has it, rebuilt from where pdftotext finds each
// word: its line from its height on the page, its column from its left edge.
std::vector<std::string> pdf_pages_by_position(const std::string& path, const Grid& grid) {
  std::vector<std::string> pages;
  for (const std::vector<PdfWord>& words : pdf_words(path)) {
    std::vector<std::vector<std::string>> cells;  // the page's characters by line and column
    for (const PdfWord& w : words) {
      size_t row = static_cast<size_t>(((w.y_min + w.y_max) / 2 - grid.top) / grid.line_pitch);
      size_t col = static_cast<size_t>(std::lround((w.x_min - grid.left) / grid.char_pitch));
      if (cells.size() <= row) cells.resize(row + 1);
      for (size_t i = 0; i < w.text.size();) {
        size_t length = 1;
        while (i + length < w.text.size() && (w.text[i + length] & 0xC0) == 0x80) ++length;
        if (cells[row].size() <= col) cells[row].resize(col + 1);
        cells[row][col++] = w.text.substr(i, length);
        i += length;
      }
    }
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
  }
  return pages;
}

// The size of a PDF's first page in points, and its page count, as pdfinfo reads them.
struct PdfInfo {
  int pages = 0;
  double width = 0, height = 0;
};
PdfInfo pdf_info(const std::string& path) {
  std::string info = test::run_process({"pdfinfo", path}).out;
  PdfInfo i;
  if (info.find("Pages:") == std::string::npos || info.find("Page size:") == std::string::npos)
    return i;
  std::sscanf(info.c_str() + info.find("Pages:"), "Pages: %d", &i.pages);
  std::sscanf(info.c_str() + info.find("Page size:"), "Page size: %lf x %lf", &i.width, &i.height);
  return i;
}

bool have_poppler() {
  return test::run_process({"pdfinfo", "-v"}).status == 0;
}

// One whole run printing on LPT1 to a host target; the file it made.
struct TargetRun {
  test::TestMachine m;
  int status = -1;
  TargetRun(const std::string& form, const std::string& file, int length, int width, int lpi,
            bool page_format_control, const Sheet& sheet = {}) {
    m.write_file("PROG.BAS", source(150));
    m.write_settings("lpt1:", length, width, page_format_control, lpi);
    m.io.printer_ports.map("lpt1", test::target(form + m.dir + "/" + file));
    m.io.printer_ports.set_sheet(sheet);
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
    const PdfInfo info = pdf_info(pdf_path);
    const int page_count = info.pages;
    EXPECT_EQ(page_count, static_cast<int>(text_pages.size()));
    EXPECT_DOUBLE_EQ(info.width, 612);  // the fanfold page, the test machine's paper
    EXPECT_DOUBLE_EQ(info.height, c.points_high);
    // The one font, embedded as a subset with its Unicode table; the pages draw without
    // a complaint.
    std::vector<std::string> fonts = split(test::run_process({"pdffonts", pdf_path}).out, '\n');
    ASSERT_GE(fonts.size(), 3u);
    for (size_t f = 2; f < fonts.size() && !fonts[f].empty(); ++f) {
      EXPECT_NE(fonts[f].find("+DejaVuSansMono"), std::string::npos) << fonts[f];
      EXPECT_NE(fonts[f].find(" yes yes yes "), std::string::npos) << fonts[f];
    }
    test::ProcessResult drawn =
        test::run_process({"pdftoppm", "-r", "20", "-gray", pdf_path, pdf.m.dir + "/page"});
    EXPECT_EQ(drawn.status, 0);
    EXPECT_EQ(drawn.err, "");
    // Every character on its line and in its column, 8 inches of line centred on 8.5.
    std::vector<std::string> pdf_pages =
        pdf_pages_by_position(pdf_path, Grid{18, 0, 72.0 / c.lpi, c.pitch});
    ASSERT_EQ(pdf_pages.size(), text_pages.size());
    for (size_t i = 0; i < pdf_pages.size(); ++i)
      EXPECT_EQ(test::without_free_space(pdf_pages[i]), text_pages[i]) << "page " << i + 1;

    std::string where = std::filesystem::canonical(pdf_path).string();
    EXPECT_EQ(report_text(pdf.m.io.printer_ports.reports()),
              "stelvan: the listing went to " + where + " (LPT1, PDF, " +
                  std::to_string(page_count) + " pages)\n");
  }
}

TEST(HostPrinters, OnASheetEveryGlyphIsWithinTheMarginsWhereTheTextFormHasIt) {
  if (!have_poppler()) GTEST_SKIP() << "poppler-utils is not installed";
  constexpr double kMargin = 18;
  for (const char* paper : {"a4", "letter"}) {
    Sheet sheet;
    ASSERT_TRUE(find_sheet(paper, sheet));
    for (int width : {80, 96, 132})
      for (auto [length, lpi] : {std::pair{51, 6}, {66, 6}, {88, 6}, {100, 8}}) {
        SCOPED_TRACE(std::string(paper) + ": " + std::to_string(length) + " lines of " +
                     std::to_string(width) + " at " + std::to_string(lpi));
        TargetRun text("text:", "listing.txt", length, width, lpi, true, sheet);
        TargetRun pdf("pdf:", "listing.pdf", length, width, lpi, true, sheet);
        ASSERT_EQ(text.status, 0);
        ASSERT_EQ(pdf.status, 0);
        const std::string path = pdf.m.dir + "/listing.pdf";
        const PdfInfo info = pdf_info(path);
        EXPECT_NEAR(info.width, sheet.width, 0.01);
        EXPECT_NEAR(info.height, sheet.height, 0.01);
        std::vector<std::vector<PdfWord>> pages = pdf_words(path);
        ASSERT_EQ(static_cast<int>(pages.size()), info.pages);
        size_t words = 0;
        for (const auto& page : pages)
          for (const PdfWord& w : page) {
            ++words;
            EXPECT_GE(w.x_min, kMargin - 0.01) << w.text;
            EXPECT_LE(w.x_max, sheet.width - kMargin + 0.01) << w.text;
            EXPECT_GE(w.y_min, kMargin - 0.01) << w.text;
            EXPECT_LE(w.y_max, sheet.height - kMargin + 0.01) << w.text;
          }
        EXPECT_GT(words, 100u);
        // The same text in the same places, at the scale the sheet needs.
        const SheetLayout l = sheet_layout(PaperSetup{length, lpi, width, {}}, sheet);
        std::vector<std::string> by_position = pdf_pages_by_position(
            path, Grid{kMargin, kMargin, l.line_pitch * l.scale, l.char_pitch * l.scale});
        std::vector<std::string> text_pages =
            split(test::without_free_space(text.m.read_file("listing.txt")), '\f');
        ASSERT_EQ(by_position.size(), text_pages.size());
        for (size_t i = 0; i < by_position.size(); ++i)
          EXPECT_EQ(test::without_free_space(by_position[i]), text_pages[i]) << "page " << i + 1;
      }
  }
}

// The paper of a whole run of the program: --paper, else the configuration file's, else
// PAPERSIZE, else the papersize file (PAPERCONF stands in for /etc/papersize).
TEST(HostPrinters, ThePaperIsTheOptionsTheConfigurationsOrTheSystems) {
  if (!have_poppler()) GTEST_SKIP() << "poppler-utils is not installed";
  test::TempFolder tmp;
  tmp.file("X.BAS", "10 PRINT \"PAPER\"\r\n20 END\r\n");
  tmp.file("papersize", "legal\n");
  tmp.folder("with");
  tmp.folder("with/stelvan");
  tmp.file("with/stelvan/stelvan.conf", "paper = Letter\n");
  struct Case {
    const char* paper_option;  // "" for none
    bool config_paper;
    const char* papersize;  // "" for unset
    double width, height;
  } cases[] = {
      {"--paper=a5", true, "a4", 419.528, 595.276},
      {"", true, "a4", 612, 792},
      {"", false, "a4", 595.276, 841.89},
      {"", false, "", 612, 1008},                    // the papersize file's legal
      {"--paper=continuous", true, "a4", 612, 792},  // 66 lines at 6 to the inch
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.paper_option) + (c.config_paper ? " paper = letter" : "") +
                 " PAPERSIZE=" + c.papersize);
    const std::string pdf = tmp.at("listing.pdf");
    std::vector<std::string> args = {"env",
                                     "-u",
                                     "PAPERSIZE",
                                     "PAPERCONF=" + tmp.at("papersize"),
                                     "HOME=" + tmp.path(),
                                     "XDG_CONFIG_HOME=" + tmp.at(c.config_paper ? "with" : "none")};
    if (*c.papersize) args.push_back(std::string("PAPERSIZE=") + c.papersize);
    // In batch mode, 66 lines at 6 to the inch; the folder as drive D:, whatever its host
    // name (one that no DOS name reaches).
    args.insert(args.end(), {STELVAN_BINARY, "--fixed-clock=1992-09-23T10:15:00", "-q",
                             "--length=66", "--lpi=6", "-o", "pdf:" + pdf});
    if (*c.paper_option) args.push_back(c.paper_option);
    args.insert(args.end(), {"--drive=D:" + tmp.path(), "/n=d:\\X.BAS"});
    test::ProcessResult r = test::run_process(args);
    ASSERT_EQ(r.status, 0) << r.err;
    const PdfInfo info = pdf_info(pdf);
    EXPECT_NEAR(info.width, c.width, 0.01);
    EXPECT_NEAR(info.height, c.height, 0.01);
  }
  test::ProcessResult r = test::run_process({STELVAN_BINARY, "--paper=a44", tmp.at("X.BAS")});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err,
            "stelvan: --paper: unknown paper 'a44' (want a paper name such as a4, letter or legal, "
            "or continuous)\nTry 'stelvan --help' for more information.\n");
}

// The outline of a PDF as poppler reads it: one "level page name" line per entry, in
// order.
std::string pdf_outline(const std::string& path) {
  std::string xml = test::run_process({"pdftohtml", "-xml", "-i", "-q", "-stdout", path}).out;
  std::string out;
  int level = 0;
  std::regex item(R"re(<outline>|</outline>|<item page="([0-9]+)">([^<]*)</item>)re");
  for (auto it = std::sregex_iterator(xml.begin(), xml.end(), item); it != std::sregex_iterator();
       ++it) {
    const std::smatch& m = *it;
    if (m.str(0) == "<outline>")
      ++level;
    else if (m.str(0) == "</outline>")
      --level;
    else
      out += std::to_string(level) + " " + m.str(1) + " " + m.str(2) + "\n";
  }
  return out;
}

// The first page (from 1) whose text holds `text`; 0 when none does.
int page_with(const std::vector<std::string>& pages, const std::string& text) {
  for (size_t i = 0; i < pages.size(); ++i)
    if (pages[i].find(text) != std::string::npos) return static_cast<int>(i) + 1;
  return 0;
}

TEST(HostPrinters, ThePdfHasABookmarkForEachFileAtItsListingBanner) {
  if (!have_poppler()) GTEST_SKIP() << "poppler-utils is not installed";
  test::TestMachine m;
  std::string main_file, a, b;
  for (int i = 1; i <= 30; ++i) main_file += "PRINT " + std::to_string(i) + "\r\n";
  main_file += "$INCLUDE \"A.BI\"\r\nPRINT \"BETWEEN\"\r\n$INCLUDE \"SUB\\C.BI\"\r\nEND\r\n";
  for (int i = 1; i <= 5; ++i) a += "REM A" + std::to_string(i) + "\r\n";
  a += "$INCLUDE \"B.BI\"\r\nREM A AGAIN\r\n";
  for (int i = 1; i <= 80; ++i) b += "REM B" + std::to_string(i) + "\r\n";
  m.write_file("PROG.BAS", main_file);
  m.write_file("A.BI", a);
  m.write_file("B.BI", b);
  m.write_file("SUB/C.BI", "REM C\r\n");
  m.write_settings("lpt1:", 66, 80, true);
  m.io.printer_ports.map("lpt1", test::target("pdf:" + m.dir + "/listing.pdf"));
  test::answer_screens(m, "y", {});
  // The main file as the command line names it, each include file as its line does.
  ASSERT_EQ(m.run("/n=C:\\PROG.BAS"), 0);
  const std::string path = m.dir + "/listing.pdf";
  std::vector<std::string> pages =
      split(test::run_process({"pdftotext", "-layout", path, "-"}).out, '\f');
  const int a_page = page_with(pages, "LISTING [ A.BI ]");
  const int b_page = page_with(pages, "LISTING [ B.BI ]");
  const int c_page = page_with(pages, "LISTING [ SUB\\C.BI ]");
  ASSERT_GT(a_page, 2);  // after the title page and the first page of the main file
  ASSERT_GT(b_page, a_page);
  ASSERT_GT(c_page, b_page + 1);  // B.BI takes two pages
  EXPECT_EQ(pdf_outline(path),
            "1 1 C:\\PROG.BAS\n"
            "2 " +
                std::to_string(a_page) +
                " A.BI\n"
                "3 " +
                std::to_string(b_page) +
                " B.BI\n"
                "2 " +
                std::to_string(c_page) + " SUB\\C.BI\n");
  EXPECT_NE(test::run_process({"pdfinfo", path}).out.find("Title:           C:\\PROG.BAS\n"),
            std::string::npos);
}

// Files listed one after another into one document, each through the title page: one
// top entry each, the document named after the first.
TEST(HostPrinters, EachFileListedIntoOneDocumentHasATopBookmark) {
  if (!have_poppler()) GTEST_SKIP() << "poppler-utils is not installed";
  test::TestMachine m;
  m.write_file("ONE.BAS", "PRINT 1\r\n");
  m.write_file("TWO.BAS", "PRINT 2\r\n");
  m.io.printer_ports.map("lpt1", test::target("pdf:" + m.dir + "/listing.pdf"));
  Ctx c{m.io, RunState{}};
  c.st.page_length = 66;
  c.st.lines_per_inch = 6;
  ASSERT_EQ(test::start_listing(c, 80, 60, "C:\\ONE.BAS"), 0);
  print_title_pages(c, "C:\\ONE.BAS");
  c.st.source_stack[1] = "C:\\TWO.BAS";
  print_title_pages(c, "C:\\TWO.BAS");
  print_listing_end(c);
  listing_close(c);
  const std::string path = m.dir + "/listing.pdf";
  EXPECT_EQ(pdf_outline(path), "1 1 C:\\ONE.BAS\n1 3 C:\\TWO.BAS\n");
  EXPECT_NE(test::run_process({"pdfinfo", path}).out.find("Title:           C:\\ONE.BAS\n"),
            std::string::npos);
  // The same through a batch run of the program: a top entry at each file's title page.
  test::ProcessResult r = test::run_process(
      {STELVAN_BINARY, "-q", "--length=66", "--lpi=6", "--page-format=on", "-o",
       "pdf:" + m.dir + "/batch.pdf", "--drive=D:" + m.dir, "/n=d:\\ONE.BAS", "/n=d:\\TWO.BAS"});
  ASSERT_EQ(r.status, 0) << r.err;
  std::vector<std::string> pages =
      split(test::run_process({"pdftotext", "-layout", m.dir + "/batch.pdf", "-"}).out, '\f');
  const int second = page_with(pages, "LISTING [ d:\\TWO.BAS ]");
  ASSERT_GT(second, 2);
  // Each named by its DOS path.
  EXPECT_EQ(pdf_outline(m.dir + "/batch.pdf"),
            "1 1 D:\\ONE.BAS\n1 " + std::to_string(second) + " D:\\TWO.BAS\n");
}

// The listing loop's output on a PDF printer whose destination fails as planned, each
// failure answered with Enter (retry); ends the document as the end of a run does.
std::string pdf_listing(const std::vector<Failure>& plan, size_t& reports) {
  test::TestMachine m;
  auto bytes = std::make_shared<std::string>();
  const PaperSetup paper{66, 6, 80, ClockReading{2024, 1, 2, 3, 4, 5, 0}};
  m.io.printer_ports.map_sink("lpt1", [&] {
    std::string problem;
    auto pdf = PdfDocument::start(paper, Sheet{}, problem);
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
    m.io.printer_ports.map("lpt1", test::target("pdf:" + m.dir + "/listing.pdf"));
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
    ASSERT_EQ(restarted.m.io.printer_ports.reports().size(), 2u);
    EXPECT_GE(restarted.m.io.printer_ports.reports()[0]->pages, 1);
    EXPECT_EQ(restarted.pdf_pages(), restarted.m.io.printer_ports.reports()[1]->pages);
  }
  {
    // An error stop: Q at the report of a printer that fails in the middle.
    test::TestMachine m;
    m.write_file("PROG.BAS", source(400));
    m.write_settings("lpt1:", 66, 80, true);
    m.io.printer_ports.map("lpt1", test::target("pdf:/dev/full"));
    test::answer_screens(m, "n", {"q"});
    EXPECT_EQ(m.run("/n=c:\\PROG.BAS"), 1);
  }
}

// A document spooled for a printer command that fails is handed to it again only when
// the error report is answered with a retry; the stop that follows does not run it.
TEST(HostPrinters, AFailingSpooledCommandRunsAgainOnlyAtARetry) {
  struct Case {
    std::vector<std::string> answers;
    const char* runs;
  } cases[] = {{{"q"}, "run\n"}, {{"", "q"}, "run\nrun\n"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answers.size());
    test::TestMachine m;
    m.write_file("PROG.BAS", source(10));
    m.write_settings("lpt1:", 66, 80, true);
    const std::string command =
        "sh -c 'cat > " + m.dir + "/job; echo run >> " + m.dir + "/runs; exit 1'";
    m.io.printer_ports.map("lpt1", test::target("text:|" + command));
    auto seen = test::answer_screens(m, "n", c.answers);
    EXPECT_EQ(m.run("/n=c:\\PROG.BAS"), 1);
    EXPECT_EQ(seen->reports.size(), c.answers.size());
    EXPECT_EQ(m.read_file("runs"), c.runs);
    EXPECT_NE(m.read_file("job").find("END LISTING"), std::string::npos);
    EXPECT_EQ(report_text(m.io.printer_ports.reports(), m.io.listings),
              "stelvan: the listing was not printed: the command \"" + command +
                  "\" failed (LPT1, text, 2 pages)\nstelvan: the printer command \"" + command +
                  "\" ended with exit status 1\n");
  }
}

// A raw printer command that dies in the middle of the listing is started again only
// when the report is answered with a retry; the stop that follows starts none, and the
// line on where the listing went says it stopped before its end.
TEST(HostPrinters, ADeadPrinterCommandStartsAgainOnlyAtARetry) {
  struct Case {
    std::vector<std::string> answers;
    const char* starts;
    const char* taken;  // the end of the stop line: the reader is far ahead of the printer
  } cases[] = {{{"q"}, "start\n", "the printer took 20000 bytes\n"},
               {{"", "q"}, "start\nstart\n", "the printer took 40000 bytes\n"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answers.size());
    test::TestMachine m;
    m.write_file("PROG.BAS", source(3000));
    m.write_settings("lpt1:", 66, 80, true);
    const std::string command =
        "sh -c 'echo start >> " + m.dir + "/starts; exec head -c 20000 >/dev/null'";
    m.io.printer_ports.map("lpt1", test::target("|" + command));
    auto seen = test::answer_screens(m, "n", c.answers);
    EXPECT_EQ(m.run("/n=c:\\PROG.BAS"), 1);
    ASSERT_EQ(seen->reports.size(), c.answers.size());
    for (const auto& report : seen->reports) EXPECT_EQ(report.at(10, 40, 2), "57");
    EXPECT_EQ(m.read_file("starts"), c.starts);
    const std::string stop = m.io.status.lines();
    EXPECT_NE(stop.find("): 57 DEVICE I/O ERROR; " + std::string(c.taken)), std::string::npos)
        << stop;
    std::string went = report_text(m.io.printer_ports.reports(), m.io.listings);
    EXPECT_NE(went.find("(LPT1), stopped before its end\n"), std::string::npos) << went;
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
    m.io.printer_ports.map("lpt1", test::target("pdf:" + m.dir + "/listing.pdf"));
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
  m.io.printer_ports.map("lpt1", test::target(fifo));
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
