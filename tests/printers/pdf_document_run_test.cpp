// Whole runs of the program to the PDF printer, read back with poppler's and qpdf's
// tools: the text of every page is the text kept in tests/data/pdf.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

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

}  // namespace
}  // namespace stelvan
