// --depfile in a Makefile, as the README writes it: a listing is made again when one of
// its include files changes and not when nothing has, and a failing listing leaves no
// target behind.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "support/host_files.h"
#include "support/process.h"

namespace stelvan {
namespace {

const char* const kMakefile =
    ".DELETE_ON_ERROR:\n"
    "all: prog.pdf OTHER.pdf\n"
    "%.pdf: %.bas\n"
    "\t$(STELVAN) -q --includes --depfile=$@.d -o pdf:$@ $<\n"
    "%.pdf: %.BAS\n"
    "\t$(STELVAN) -q --includes --depfile=$@.d -o pdf:$@ $<\n"
    "-include $(wildcard *.pdf.d)\n";

bool has_make() {
  return test::run_process({"make", "--version"}).status == 0;
}

// The folder is a drive of its own, so that its DOS name does not depend on the other
// names in the temporary folder, which tests running meanwhile make and remove.
test::ProcessResult make(const test::TempFolder& dir, const std::string& goal = "all") {
  return test::run_process({"make", "-C", dir.path(), "--no-print-directory",
                            std::string("STELVAN=") + STELVAN_BINARY + " --drive=D:" + dir.path(),
                            goal});
}

// Makes the file newer than the listing, as an edit after it would (the listing's time
// is moved back: one moved into the future would stay newer than every listing).
void edited_after(const std::string& path, const std::string& listing) {
  auto t = std::filesystem::last_write_time(path);
  std::filesystem::last_write_time(listing, t - std::chrono::seconds(10));
}

TEST(Depfile, MakeListsAgainWhenAnIncludeFileChanges) {
  if (!has_make()) GTEST_SKIP() << "make is not installed";
  test::TempFolder dir;
  dir.file("Makefile", kMakefile);
  // An include in a folder whose name has a blank, which the rule must escape.
  dir.file("prog.bas", "10 REM\r\n$INCLUDE \"IO.INC\"\r\n$INCLUDE \"MYINC~1\\SCR.INC\"\r\n");
  dir.file("IO.INC", "10 REM IO\r\n");
  dir.file("my inc/SCR.INC", "10 REM SCR\r\n");
  dir.file("OTHER.BAS", "10 END\r\n");

  auto first = make(dir);
  ASSERT_EQ(first.status, 0) << first.out << first.err;
  EXPECT_EQ(test::read_file(dir.at("prog.pdf.d")), "prog.pdf: prog.bas IO.INC my\\ inc/SCR.INC\n");
  EXPECT_EQ(test::read_file(dir.at("OTHER.pdf.d")), "OTHER.pdf: OTHER.BAS\n");
  // -q: silent when the listings are complete (a sanitizer's own report aside).
  EXPECT_EQ(first.err.find("stelvan"), std::string::npos) << first.err;

  auto second = make(dir);
  EXPECT_EQ(second.status, 0);
  EXPECT_EQ(second.out.find("--depfile"), std::string::npos) << second.out;

  for (const char* include : {"my inc/SCR.INC", "IO.INC"}) {
    SCOPED_TRACE(include);
    edited_after(dir.at(include), dir.at("prog.pdf"));
    auto again = make(dir);
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_NE(again.out.find("-o pdf:prog.pdf prog.bas"), std::string::npos) << again.out;
    EXPECT_EQ(again.out.find("OTHER"), std::string::npos) << again.out;
    EXPECT_EQ(make(dir).out.find("--depfile"), std::string::npos);
  }
}

TEST(Depfile, AFailingListingLeavesNoTarget) {
  if (!has_make()) GTEST_SKIP() << "make is not installed";
  test::TempFolder dir;
  dir.file("Makefile", kMakefile);
  dir.file("BAD.BAS", "10 REM\r\n$INCLUDE \"NONE.INC\"\r\n");
  auto run = make(dir, "BAD.pdf");
  EXPECT_NE(run.status, 0);
  EXPECT_NE(run.err.find("include file 'NONE.INC': 53 FILE NOT FOUND"), std::string::npos)
      << run.err;
  EXPECT_FALSE(std::filesystem::exists(dir.at("BAD.pdf")));
  EXPECT_FALSE(std::filesystem::exists(dir.at("BAD.pdf.d")));
  // And the next make tries again instead of taking it for made.
  EXPECT_NE(make(dir, "BAD.pdf").status, 0);
}

TEST(Depfile, NeedsAFileAsTheTarget) {
  for (const char* target : {"-", "pdf:-", "|cat"}) {
    SCOPED_TRACE(target);
    auto run = test::run_process({STELVAN_BINARY, "--depfile=x.d", "-o", target, "prog.bas"});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err,
              "stelvan: --depfile needs -o with a file as the target\n"
              "Try 'stelvan --help' for more information.\n");
  }
}

}  // namespace
}  // namespace stelvan
