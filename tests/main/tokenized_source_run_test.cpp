// Tokenized GW-BASIC and BASICA programs in whole runs: listed as their program text
// through the ordinary listing, main file or include file, or as their bytes with
// --tokenized=bytes and when their structure breaks; and the note on each file after
// the run.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "main/binary_source_notes.h"
#include "main/main_flow.h"
#include "platform/clock.h"
#include "support/machine.h"
#include "support/source_text.h"

namespace stelvan {
namespace {

// 10 PRINT "HI" and 20 END, saved tokenized: each line its link to the next, its number,
// its tokens and a 0; a link of 0 ends the program.
const std::string kProgram(
    "\xFF\x1e\x12\x0a\x00\x91 \"HI\"\x00"
    "\x24\x12\x14\x00\x81\x00"
    "\x00\x00\x1a",
    21);
// The same with the second line numbered 5: the numbers stop rising at byte 14.
const std::string kBroken(
    "\xFF\x1e\x12\x0a\x00\x91 \"HI\"\x00"
    "\x24\x12\x05\x00\x81\x00"
    "\x00\x00\x1a",
    21);

// The lines of a listing from its first listing page on.
std::vector<std::string> listed_lines(const std::string& out) {
  std::vector<std::string> lines;
  size_t p = out.find("\f\r\n", out.find(" bytes free"));
  if (p == std::string::npos) return lines;
  while (p < out.size()) {
    size_t q = out.find("\r\n", p);
    if (q == std::string::npos) break;
    lines.push_back(out.substr(p, q - p));
    p = q + 2;
  }
  return lines;
}

// Whether `wanted` appear among the listed lines in their order, each a line of its own.
bool listed_in_order(const std::string& out, const std::vector<std::string>& wanted) {
  std::vector<std::string> lines = listed_lines(out);
  auto at = lines.begin();
  for (const std::string& line : wanted) {
    at = std::find(at, lines.end(), line);
    if (at == lines.end()) return false;
    ++at;
  }
  return true;
}

// The lines of `bytes` listed as they stand: read by the reading rules and prepared.
std::vector<std::string> as_bytes(const std::string& bytes) {
  std::vector<std::string> lines;
  for (const std::string& line : test::source_lines(bytes, LineEnds::auto_detect))
    lines.push_back(test::reference_prepare(line, "\f", false));
  return lines;
}

// An interactive run of c:\NAME, include files followed or not.
int list(test::TestMachine& m, const std::string& name, bool includes = false) {
  m.write_settings("lpt1:", 66, 96, true);
  m.set_keys(includes ? "y\r\r\r\r" : "n\r\r\r\r");
  return m.run("/n=c:\\" + name);
}

std::string notes(const test::TestMachine& m) {
  return binary_source_notes(m.io.binary_sources);
}

TEST(TokenizedSource, AProgramIsListedAsItsLinesWithTheFilesOwnDirectoryEntry) {
  test::TestMachine m;
  m.write_file("T.BAS", kProgram);
  ASSERT_EQ(list(m, "T.BAS"), 0);
  EXPECT_TRUE(listed_in_order(*m.printer, {"10 PRINT \"HI\"", "20 END"})) << *m.printer;
  // The title page shows the file as it is on the disk: its 21 bytes.
  EXPECT_NE(m.printer->find("T        BAS        21 "), std::string::npos) << *m.printer;
  EXPECT_NE(m.printer->find("END LISTING [ c:\\T.BAS ]"), std::string::npos);
  EXPECT_EQ(notes(m),
            "stelvan: the source file c:\\T.BAS was listed from its tokenized GW-BASIC or "
            "BASICA form\n");
}

TEST(TokenizedSource, ItsTextIsReadTheDosWayWhateverTheLineEndsToItsOwnEnd) {
  // A line feed inside a string stays in its line, as the interpreter's LIST has it; a
  // code 26 there is one of its characters, not the end of the text.
  test::TestMachine m;
  m.write_file("LF.BAS", std::string("\xFF\x1e\x12\x0a\x00\x91 \"A\nB\x1a\"\x00"
                                     "\x24\x12\x14\x00\x81\x00\x00\x00\x1a",
                                     23));
  m.io.line_ends = LineEnds::unix;
  ASSERT_EQ(list(m, "LF.BAS"), 0);
  EXPECT_NE(m.printer->find("\r\n10 PRINT \"A\nB#\"\r\n20 END\r\n"), std::string::npos)
      << *m.printer;
}

TEST(TokenizedSource, AsBytesOrBrokenTheFileIsListedAsItStandsWithItsNote) {
  struct Case {
    const char* name;
    std::string bytes;
    bool as_text;
    std::string note;  // after "stelvan: the source file c:\NAME "
  } cases[] = {
      {"BYTES.BAS", kProgram, false,
       "looks like a tokenized GW-BASIC or BASICA file; load it in the interpreter and save "
       "it as text with SAVE \"NAME\",A\n"},
      {"BROKEN.BAS", kBroken, true,
       "looks like a tokenized GW-BASIC or BASICA file, but it breaks at byte 14 (counted "
       "from 0): "},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    test::TestMachine m;
    m.write_file(k.name, k.bytes);
    m.io.tokenized_as_text = k.as_text;
    ASSERT_EQ(list(m, k.name), 0);
    EXPECT_TRUE(listed_in_order(*m.printer, as_bytes(k.bytes))) << *m.printer;
    EXPECT_EQ(
        notes(m).rfind("stelvan: the source file c:\\" + std::string(k.name) + " " + k.note, 0), 0u)
        << notes(m);
  }
}

TEST(TokenizedSource, ABatchNotesEachFileInABinaryFormByItsName) {
  test::TestMachine m;
  m.write_file("A.BAS", kProgram);
  m.write_file("PLAIN.BAS", "10 PRINT 1\r\n");
  m.write_file("B.BAS", std::string("\xFE\x01\x02\x03", 4));
  m.write_settings("lpt1:", 66, 96, true);
  m.io.clock = std::make_unique<FixedClock>(ClockReading{1992, 9, 23, 10, 15, 30, 0});
  m.io.run.batch = true;
  m.io.run.files = {"c:\\A.BAS", "c:\\PLAIN.BAS", "c:\\B.BAS"};
  m.io.listings = {0, 0, 3};
  m.set_keys("");
  ASSERT_EQ(m.run(""), 0);
  EXPECT_TRUE(listed_in_order(*m.printer, {"10 PRINT \"HI\"", "20 END", "10 PRINT 1"}));
  EXPECT_EQ(notes(m),
            "stelvan: the source file c:\\A.BAS was listed from its tokenized GW-BASIC or "
            "BASICA form\n"
            "stelvan: the source file c:\\B.BAS looks like a protected GW-BASIC or BASICA "
            "file, which the interpreter does not save as text; list an unprotected copy saved "
            "with SAVE \"NAME\",A\n");
}

TEST(TokenizedSource, AnIncludeFileIsListedAsItsTextToo) {
  test::TestMachine m;
  m.write_file("MAIN.BAS", "REM START\r\n$INCLUDE LIB.BAS\r\nREM END\r\n");
  m.write_file("LIB.BAS", kProgram);
  ASSERT_EQ(list(m, "MAIN.BAS", true), 0);
  EXPECT_TRUE(listed_in_order(*m.printer, {"REM START", "10 PRINT \"HI\"", "20 END", "REM END"}))
      << *m.printer;
  EXPECT_EQ(notes(m),
            "stelvan: the source file LIB.BAS was listed from its tokenized GW-BASIC or BASICA "
            "form\n");
}

// Two programs of the corpus that were saved tokenized, a few of their lines as their
// interpreter lists them.
TEST(TokenizedSource, CorpusProgramsAreListedAsTheirText) {
  const std::string corpus = test::corpus_folder();
  if (corpus.empty()) GTEST_SKIP() << "no corpus beside the project";
  struct Case {
    const char* file;
    std::vector<std::string> lines;
  } cases[] = {
      {"/MS-DOS/v1.25/bin/CIRCLE.BAS",
       {"940 REM The IBM Personal Computer Circle", "975 DEF SEG: POKE 106,0",
        "1170 IF (PEEK(&H410) AND &H30)<>&H30 THEN DEF SEG:GOTO 1300",
        "1313 SCREEN 0,1:IF SAMPLES$=\"YES\" THEN CHAIN\"samples\",1000",
        "1380 A2=A+S1:IF A2>6.28 THEN A2=A2-6.28"}},
      {"/MS-DOS/v4.0-ozzie/bin/DISK1/BIN/PRIME.BAS",
       {"10 DEFINT A-Z", "20 I=3", "30 FOR J=3 TO SQR(I)", "40 IF I/J=I\\J THEN 60",
        "50 NEXT:PRINT I;", "60 I=I+2", "70 GOTO 30"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.file);
    test::TestMachine m;
    m.write_file("P.BAS", test::read_file(corpus + k.file));
    ASSERT_EQ(list(m, "P.BAS"), 0);
    EXPECT_TRUE(listed_in_order(*m.printer, k.lines)) << *m.printer;
    EXPECT_EQ(m.io.binary_sources.size(), 1u);
  }
}

}  // namespace
}  // namespace stelvan
