// Whole runs of the program to the PDF printer, read back with poppler's and qpdf's
// tools: the text of every page is the text kept in tests/data/pdf; the document is
// sound, has nothing transparent and embeds a subset of its font; its outline and the
// links of its include lines lead to the pages of the files' listings.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <vector>

#include "support/host_files.h"
#include "support/machine.h"
#include "support/process.h"

namespace stelvan {
namespace {

bool have_poppler() {
  return test::run_process({"pdfinfo", "-v"}).status == 0;
}

// A batch run listing `file` (its folder copied, every file dated 1992-09-20 08:00) to
// a PDF on `paper`; the PDF's path, in the folder `tmp`.
std::string list_to_pdf(const test::TempFolder& tmp, const std::string& file,
                        const std::string& paper, int width, int length, int lpi, bool includes) {
  const std::filesystem::path source(file);
  std::filesystem::copy(source.parent_path(), tmp.at("src"),
                        std::filesystem::copy_options::recursive);
  for (const auto& e : std::filesystem::recursive_directory_iterator(tmp.at("src")))
    test::run_process({"touch", "-d", "1992-09-20 08:00:00", e.path().string()});
  const std::string pdf = tmp.at("listing.pdf");
  test::ProcessResult r = test::run_process(
      {"env", "XDG_CONFIG_HOME=" + tmp.at("config"), STELVAN_BINARY,
       "--fixed-clock=1992-09-23T10:15:00", "-q", "--width=" + std::to_string(width),
       "--length=" + std::to_string(length), "--lpi=" + std::to_string(lpi), "--page-format=on",
       "--paper=" + paper, includes ? "--includes" : "--no-includes", "-o", "pdf:" + pdf,
       "--drive=D:" + tmp.at("src"), "/n=d:\\" + source.filename().string()});
  EXPECT_EQ(r.status, 0) << r.err;
  return pdf;
}

// The text pdftotext reads from a PDF, the free space of the title page left out.
std::string pdf_text(const std::string& pdf) {
  return std::regex_replace(test::run_process({"pdftotext", pdf, "-"}).out,
                            std::regex("[0-9]+ bytes free"), "<free> bytes free");
}

TEST(PdfDocument, TheTextOfEveryPageIsTheTextKept) {
  if (!have_poppler()) GTEST_SKIP() << "poppler-utils is not installed";
  const std::string data = std::string(STELVAN_SOURCE_DIR) + "/tests/data/";
  const std::string corpus = test::corpus_folder();
  struct Case {
    const char* kept;  // the text in tests/data/pdf
    bool in_corpus;
    const char* file;
    const char* paper;
    int width, length, lpi;
    bool includes;
  } cases[] = {
      {"TABS", false, "listing/TABS.BAS", "letter", 80, 66, 6, false},
      {"CONTROLS", false, "listing/CONTROLS.BAS", "a4", 132, 88, 8, false},
      {"EJECT", false, "listing/EJECT.BAT", "continuous", 96, 66, 6, false},
      {"UNIX", false, "listing/UNIX.BAS", "a4", 96, 51, 6, false},
      {"MAIN", false, "includes/MAIN.BAS", "letter", 80, 66, 6, true},
      {"CODES", false, "pdf/CODES.BAS", "continuous", 80, 66, 6, false},  // every glyph
      {"RENAME", true, "qbasic-90s-time-capsule/90s-shareware/RENAME.BAS", "a4", 80, 66, 6, false},
      {"OPL3", true, "Toolbox64/Audio/OPL3.bas", "letter", 96, 66, 6, true},
      {"DEMOMASK", true, "QuickPak-Pro-DOS/source/DEMOMASK.BAS", "letter", 132, 100, 8, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kept);
    if (c.in_corpus && corpus.empty()) continue;
    test::TempFolder tmp;
    const std::string pdf = list_to_pdf(tmp, (c.in_corpus ? corpus + "/" : data) + c.file, c.paper,
                                        c.width, c.length, c.lpi, c.includes);
    EXPECT_TRUE(pdf_text(pdf) == test::read_file(data + "pdf/" + c.kept + ".txt"));
  }
}

// The document's objects as text, every stream uncompressed (qpdf's QDF form).
std::string pdf_objects(const test::TempFolder& tmp, const std::string& pdf) {
  const std::string qdf = tmp.at("objects.qdf");
  EXPECT_EQ(test::run_process({"qpdf", "--qdf", "--object-streams=disable", pdf, qdf}).status, 0);
  return test::read_file(qdf);
}

// What pdftohtml reads of the outline ("level page name" lines) and of the links ("page
// -> page text" lines), in order.
struct Navigation {
  std::string outline;
  std::string links;
};
Navigation pdf_navigation(const std::string& pdf) {
  std::string xml = test::run_process({"pdftohtml", "-xml", "-i", "-q", "-stdout", pdf}).out;
  xml = std::regex_replace(xml, std::regex("&#34;"), "\"");
  Navigation n;
  int level = 0;
  std::string page;
  std::regex item(
      R"re(<page number="([0-9]+)"|<outline>|</outline>|<item page="([0-9]+)">([^<]*)</item>|<a href="[^"#]*#([0-9]+)">([^<]*)</a>)re");
  for (auto it = std::sregex_iterator(xml.begin(), xml.end(), item); it != std::sregex_iterator();
       ++it) {
    const std::smatch& m = *it;
    if (m[1].matched)
      page = m.str(1);
    else if (m.str(0) == "<outline>")
      ++level;
    else if (m.str(0) == "</outline>")
      --level;
    else if (m[2].matched)
      n.outline += std::to_string(level) + " " + m.str(2) + " " + m.str(3) + "\n";
    else
      n.links += page + " -> " + m.str(4) + " " + m.str(5) + "\n";
  }
  return n;
}

TEST(PdfDocument, IsSoundOpaqueAndEmbedsASubsetOfItsFont) {
  if (!have_poppler()) GTEST_SKIP() << "poppler-utils is not installed";
  const std::string data = std::string(STELVAN_SOURCE_DIR) + "/tests/data/";
  for (const char* file : {"includes/MAIN.BAS", "pdf/CODES.BAS"}) {
    SCOPED_TRACE(file);
    test::TempFolder tmp;
    const std::string pdf = list_to_pdf(tmp, data + file, "a4", 80, 66, 6, true);
    test::ProcessResult check = test::run_process({"qpdf", "--check", pdf});
    EXPECT_EQ(check.status, 0) << check.out << check.err;
    EXPECT_NE(check.out.find("No syntax or stream encoding errors"), std::string::npos);
    const std::string objects = pdf_objects(tmp, pdf);
    for (const char* transparent : {"/Group", "/SMask", "/ExtGState", "/CA ", "/ca "})
      EXPECT_EQ(objects.find(transparent), std::string::npos) << transparent;
    // One font, a subset of the glyphs used (the whole font file is 340 KB).
    std::smatch length;
    ASSERT_TRUE(std::regex_search(objects, length, std::regex("/Length1 ([0-9]+)")));
    EXPECT_LT(std::stoi(length.str(1)), 40000);
    std::string fonts = test::run_process({"pdffonts", pdf}).out;
    EXPECT_TRUE(std::regex_search(
        fonts, std::regex("\n[A-Z]{6}\\+DejaVuSansMono +CID TrueType +Identity-H +yes yes yes")))
        << fonts;
    EXPECT_EQ(std::count(fonts.begin(), fonts.end(), '\n'), 3) << fonts;
  }
}

TEST(PdfDocument, TheOutlineAndTheIncludeLinesLeadToEachFilesListing) {
  if (!have_poppler()) GTEST_SKIP() << "poppler-utils is not installed";
  const std::string data = std::string(STELVAN_SOURCE_DIR) + "/tests/data/";
  test::TempFolder tmp;
  const std::string pdf = list_to_pdf(tmp, data + "includes/MAIN.BAS", "letter", 80, 66, 6, true);
  // Each include file's entry at the page of its banner, beneath the file that names it;
  // the main file's named by its DOS path.
  const Navigation n = pdf_navigation(pdf);
  EXPECT_EQ(n.outline,
            "1 1 D:\\MAIN.BAS\n"
            "2 3 SCREEN  .INC\n"
            "2 5 lib\\keys.inc\n"
            "3 6 codes.inc\n"
            "2 9 UNCLOSED.INC\n");
  // Each include line followed is a link to that page.
  EXPECT_EQ(n.links,
            "2 -> 3 $INCLUDE \"SCREEN  .INC\"         ' the screen routines\n"
            "4 -> 5 $include \"lib\\keys.inc\"\n"
            "5 -> 6 $include \"codes.inc\"  ' beside KEYS.INC\n"
            "8 -> 9 $INCLUDE \"UNCLOSED.INC\n");
  std::vector<std::string> pages;
  std::string text = test::run_process({"pdftotext", "-layout", pdf, "-"}).out;
  for (size_t at = 0, end; (end = text.find('\f', at)) != std::string::npos; at = end + 1)
    pages.push_back(text.substr(at, end - at));
  ASSERT_GE(pages.size(), 9u);
  for (auto [page, banner] : {std::pair{3, "LISTING [ SCREEN"},
                              {5, "LISTING [ lib\\keys.inc ]"},
                              {6, "LISTING [ codes.inc ]"},
                              {9, "LISTING [ UNCLOSED.INC ]"}})
    EXPECT_NE(pages[static_cast<size_t>(page - 1)].find(banner), std::string::npos) << banner;
  // With more than one entry the outline is shown when the document opens.
  EXPECT_NE(pdf_objects(tmp, pdf).find("/PageMode /UseOutlines"), std::string::npos);
  const std::string info = test::run_process({"pdfinfo", pdf}).out;
  EXPECT_NE(info.find("Title:           D:\\MAIN.BAS\n"), std::string::npos) << info;
  EXPECT_NE(info.find("Creator:         Stelvan Full Lister 0.67\n"), std::string::npos) << info;
  EXPECT_NE(info.find("CreationDate:    Wed Sep 23 10:15:00 1992"), std::string::npos) << info;
}

// Batch mode: a file that is not listed (empty, or of a type refused) has no entry; one
// entry alone leaves the outline closed.
TEST(PdfDocument, AFileNotListedHasNoOutlineEntry) {
  if (!have_poppler()) GTEST_SKIP() << "poppler-utils is not installed";
  test::TempFolder tmp;
  tmp.file("EMPTY.BAS", "");
  tmp.file("PIC.EXE", "x");
  tmp.file("TWO.BAS", "PRINT 2\r\n");
  const std::string pdf = tmp.at("listing.pdf");
  test::ProcessResult r = test::run_process(
      {"env", "XDG_CONFIG_HOME=" + tmp.at("config"), STELVAN_BINARY, "-q", "--length=66",
       "--page-format=on", "--paper=a4", "-o", "pdf:" + pdf, "--drive=D:" + tmp.path(),
       "/n=d:\\EMPTY.BAS", "/n=d:\\PIC.EXE", "/n=d:\\TWO.BAS"});
  EXPECT_EQ(r.status, 1);
  const int second = 3;  // after the empty file's title page and first page
  EXPECT_EQ(pdf_navigation(pdf).outline, "1 " + std::to_string(second) + " D:\\TWO.BAS\n");
  EXPECT_NE(test::run_process({"pdfinfo", pdf}).out.find("Title:           D:\\TWO.BAS\n"),
            std::string::npos);
  EXPECT_EQ(pdf_objects(tmp, pdf).find("/PageMode"), std::string::npos);
}

// The program without its PDF printer's module beside it (nor installed): a PDF target
// is a device that is not there, and standard error says why.
TEST(PdfDocument, WithoutItsModuleThePdfPrinterIsUnavailable) {
  test::TempFolder tmp;
  tmp.folder("bin");
  std::filesystem::copy_file(STELVAN_BINARY, tmp.at("bin/stelvan"));
  std::filesystem::permissions(tmp.at("bin/stelvan"), std::filesystem::perms::owner_all);
  tmp.file("X.BAS", "PRINT 1\r\n");
  test::ProcessResult r = test::run_process(
      {"env", "XDG_CONFIG_HOME=" + tmp.at("config"), tmp.at("bin/stelvan"), "-q", "-o",
       "pdf:" + tmp.at("x.pdf"), "--drive=D:" + tmp.path(), "/n=d:\\X.BAS"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("68 DEVICE UNAVAILABLE"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("the PDF printer's module cannot be loaded"), std::string::npos) << r.err;
  EXPECT_FALSE(std::filesystem::exists(tmp.at("x.pdf")));
}

}  // namespace
}  // namespace stelvan
