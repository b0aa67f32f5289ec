// Tokenized GW-BASIC and BASICA programs read back into their LIST text: the codings,
// the stored forms, the text kept as it stands, the breaks, and two real programs.
#include "text/tokenized_program.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/host_files.h"
#include "support/machine.h"

namespace stelvan {
namespace {

using Form = TokenizedProgram::Form;
using namespace std::string_literals;

struct Line {
  uint16_t number;
  std::string coded;
};

// The address the interpreter had for offset 0 of the saved program.
constexpr uint16_t kBase = 0x1020;

std::string word(unsigned value) {
  return {static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)};
}

// The offset at which each line of `lines` starts in the saved program.
std::vector<size_t> line_offsets(const std::vector<Line>& lines) {
  std::vector<size_t> offsets;
  size_t at = 1;
  for (const Line& line : lines) {
    offsets.push_back(at);
    at += 4 + line.coded.size() + 1;
  }
  return offsets;
}

// A program as the interpreter saves it: 255, each line with its link, number, coded text
// and 0, then the zero link.
std::string saved(const std::vector<Line>& lines) {
  std::string bytes = "\xFF";
  for (const Line& line : lines) {
    const size_t next = bytes.size() + 4 + line.coded.size() + 1;
    bytes += word(kBase + next) + word(line.number) + line.coded + '\0';
  }
  return bytes + word(0);
}

// The one line of a program holding `coded` as line 10, as listed without its number and
// line end.
std::string listed(const std::string& coded) {
  TokenizedProgram program = read_tokenized_program(saved({{10, coded}}));
  EXPECT_EQ(program.form, Form::program) << program.why << " at " << program.broke_at;
  const std::string& text = program.text;
  if (!text.starts_with("10 ") || !text.ends_with("\r\n")) return "(not one line: " + text + ")";
  return text.substr(3, text.size() - 5);
}

struct Case {
  std::string coded, text;
};

void expect_listed(const std::vector<Case>& cases) {
  for (const Case& c : cases) EXPECT_EQ(listed(c.coded), c.text) << c.text;
}

TEST(TokenizedProgram, NumbersAtTheEdgesOfTheirCodings) {
  expect_listed({
      {"\x11", "0"},
      {"\x1A", "9"},
      {"\x1B", "10"},
      {"\x0F\x0B", "11"},
      {"\x0F\xFF", "255"},
      {"\x0F\x00"s, "0"},  // a 0 byte inside a number does not end the line
      {"\x1C\x00\x01"s, "256"},
      {"\x1C\xFF\x7F", "32767"},
      {"\x1C\x00\x80"s, "-32768"},
      {"\x1C\xFF\xFF", "-1"},
      {"\x0C\x00\x00"s, "&H0"},
      {"\x0C\xFF\xFF", "&HFFFF"},
      {"\x0C\xAB\x0F", "&HFAB"},
      {"\x0B\x00\x00"s, "&O0"},
      {"\x0B\x08\x00"s, "&O10"},
      {"\x0B\xFF\xFF", "&O177777"},
      {"\x89\x0E\x0A\x00"s, "GOTO 10"},
      {"\x89 \x0E\x00\x00"s, "GOTO 0"},
      {"\x89 \x0E\xFF\xFF", "GOTO 65535"},
      {"\x1D\x00\x00\x00\x80"s, ".5"},
      {"\x1D\xC2\xF5\x48\x83", "6.28"},
      {"\x1D\x00\x00\x00\x81"s, "1!"},
      {"\x91\x1F\x00\x00\x00\x00\x00\x00\x00\x81"s, "PRINT 1#"},
  });
}

TEST(TokenizedProgram, BlanksAsListPutsThem) {
  // LIST puts a blank between a keyword and a name, number or keyword that follow it
  // straight, never around an operator, and none after FN, USR, TAB( and SPC(.
  expect_listed({
      {"\x91"
       "A",
       "PRINT A"},
      {"\x82I\xE7\x12\xCC\x1B", "FOR I=1 TO 10"},
      {"\x82 I \xE7 \x12 \xCC \x1B", "FOR I = 1 TO 10"},
      {"A\xE7\xD1"
       "B(\x12)",
       "A=FNB(1)"},
      {"\x91\xCE\x15);\xD2\x12)", "PRINT TAB(4);SPC(1)"},
      {"\x91\"X\"", "PRINT\"X\""},
      {"\x8B"
       "A\xCD\x0E\x64\x00"s,
       "IF A THEN 100"},
      {"\xFE\x91(\x12,\x13)", "CIRCLE(1,2)"},
      {"\x91\xFF\x96(\x0F\x41)\xE9\xFE\x8D", "PRINT CHR$(65)+DATE$"},
      {"X\xE7\xFD\x81(A$)\xEE\xFF\x8C(\x11)", "X=CVI(A$)AND COS(0)"},
      {"\x91\xF3\x13\xF4\x14", "PRINT MOD 2\\3"},
  });
  // A line that begins with a tab has no blank after its number.
  EXPECT_EQ(read_tokenized_program(saved({{10, "\tX"}})).text, "10\tX\r\n");
  EXPECT_EQ(read_tokenized_program(saved({{10, ""}})).text, "10 \r\n");
}

TEST(TokenizedProgram, StoredFormsListedAsTyped) {
  expect_listed({
      // The remark apostrophe is stored as a colon, REM and its token.
      {":\x8F\xD9 note", "' note"},
      {"\x91 \x12 :\x8F\xD9see \x91", "PRINT 1 'see \x91"},
      // ... but not a token byte inside a remark, nor after a REM written out.
      {"\x8F x:\x8F\xD9", "REM x:\x8F\xD9"},
      {"\x8F\xD9", "REM\xD9"},
      // ELSE is stored after a colon.
      {"\x8B A \xCD \x0E\x14\x00 :\xA1 \x0E\x1E\x00"s, "IF A THEN 20 ELSE 30"},
      {"\x8B A \xCD \x0E\x14\x00 \xA1 \x0E\x1E\x00"s, "IF A THEN 20 ELSE 30"},
      // WHILE with the + it is stored with, and without it as older versions saved it.
      {"\xB1\xE9 A\xE6\x11", "WHILE A>0"},
      {"\xB1 A\xE9\x12", "WHILE A+1"},
  });
}

TEST(TokenizedProgram, StringsRemarksAndDataAsTheyStand) {
  expect_listed({
      {"\x91 \"\x81\x11\x0E\x8F\xFF\"\xE9\x12", "PRINT \"\x81\x11\x0E\x8F\xFF\"+1"},
      {"\x8F \x91\x1C\x0F: \x89", "REM \x91\x1C\x0F: \x89"},
      {"\x84 \x81,\"a:\x89\",c:\x91", "DATA \x81,\"a:\x89\",c:PRINT"},
      {"\x84"
       "1",
       "DATA 1"},
      // A CR or LF byte in a string stays in the text.
      {"\x91 \"a\rb\nc\"", "PRINT \"a\rb\nc\""},
  });
}

TEST(TokenizedProgram, EveryLineWholeWithItsNumber) {
  std::string coded, text;
  for (int i = 0; i < 100; ++i) {
    coded += "\x91:";
    text += "PRINT:";
  }
  TokenizedProgram program = read_tokenized_program(saved({{65530, coded}, {65535, "\x81"}}));
  ASSERT_EQ(program.form, Form::program);
  EXPECT_EQ(program.text, "65530 " + text + "\r\n65535 END\r\n");
}

TEST(TokenizedProgram, LinePointersListTheNumberOfTheirLine) {
  // A pointer holds the address of the byte before its line.
  const std::vector<Line> lines = {{10, "\x89 ???"}, {20, "\x8D ???:\x89 ???"}, {30, "\x81"}};
  const std::vector<size_t> at = line_offsets(lines);
  auto pointer = [&](size_t line) { return "\x0D" + word(kBase + at[line] - 1); };
  std::vector<Line> pointing = {
      {10, "\x89 " + pointer(2)}, {20, "\x8D " + pointer(0) + ":\x89 " + pointer(1)}, {30, "\x81"}};
  TokenizedProgram program = read_tokenized_program(saved(pointing));
  ASSERT_EQ(program.form, Form::program) << program.why;
  EXPECT_EQ(program.text, "10 GOTO 30\r\n20 GOSUB 10:GOTO 20\r\n30 END\r\n");

  // One at a line's own start points at no line.
  pointing[0].coded = "\x89 \x0D" + word(kBase + at[2]);
  program = read_tokenized_program(saved(pointing));
  EXPECT_EQ(program.form, Form::broken);
  EXPECT_EQ(program.broke_at, at[0] + 4 + 2);
  EXPECT_EQ(program.why, "a line pointer to no line");
}

TEST(TokenizedProgram, BytesAfterTheProgramAreNotPartOfIt) {
  const std::string program = saved({{10, "\x81"}});
  for (const std::string& slack : {"\x1A"s, "\x1A\x1A\x91\x80\x00junk"s}) {
    TokenizedProgram read = read_tokenized_program(program + slack);
    EXPECT_EQ(read.form, Form::program);
    EXPECT_EQ(read.text, "10 END\r\n");
  }
  TokenizedProgram empty = read_tokenized_program("\xFF\x00\x00\x1A"s);
  EXPECT_EQ(empty.form, Form::program);
  EXPECT_EQ(empty.text, "");
}

TEST(TokenizedProgram, OtherFilesAreNotTokenized) {
  for (const std::string& head : {""s, "10 PRINT\r\n"s, "\xFE\x12\x34\x56"s, "\xFC\x00\x01\x02"s}) {
    TokenizedProgram read = read_tokenized_program(head);
    EXPECT_EQ(read.form, Form::not_tokenized);
    EXPECT_EQ(read.text, "");
  }
}

TEST(TokenizedProgram, BrokenStructureSaysWhereAndWhy) {
  const std::vector<Line> two = {{10, "\x91 \x12"}, {20, "\x81"}};
  const std::string good = saved(two);
  const size_t second = line_offsets(two)[1];
  auto relinked = [&](int change) {
    std::string bytes = good;
    bytes.replace(second, 2, word(kBase + good.size() - 2 + change));
    return bytes;
  };
  std::string descending = good;
  descending.replace(second + 2, 2, word(10));
  struct Broken {
    std::string head;
    size_t at;
    std::string why;
  } cases[] = {
      {"\xFF", 1, "the program's end is past the end of the file"},
      {good.substr(0, good.size() - 1), good.size() - 2,
       "the program's end is past the end of the file"},
      {"\xFF\x10\x10\x0A", 3, "a line number past the end of the file"},
      {"\xFF\x10\x10\x0A\x00\x91 \x0C\x00"s, 1, "a line end past the end of the file"},
      {good.substr(0, second + 5), second, "a link past the end of the file"},
      {descending, second + 2, "line numbers not ascending"},
      {saved({{10, "\x91\x80"}}), 6, "a token no table holds"},
      {saved({{10, "A\xE7\xFF\xA6(\x12)"}}), 7, "a token no table holds"},
      {saved({{10, "\x91\xFD"}}), 6, "a token no table holds"},
      {saved({{10, "\x10"}}), 5, "an unknown number code"},
      {saved({{10, "\x91"}, {20, "\x91\x1E"}}), 12, "an unknown number code"},
      {relinked(-1), good.size() - 4, "no line end where a link points"},
      {relinked(+1), good.size() - 3, "a line end before where its link points"},
      {relinked(-5), second, "a link below its line's end"},
  };
  for (const Broken& c : cases) {
    TokenizedProgram read = read_tokenized_program(c.head);
    EXPECT_EQ(read.form, Form::broken) << c.why;
    EXPECT_EQ(read.broke_at, c.at) << c.why;
    EXPECT_EQ(read.why, c.why);
    EXPECT_EQ(read.text, "") << c.why;
  }
}

TEST(TokenizedProgram, EveryCutBeforeTheEndIsBroken) {
  const std::string whole = saved({{10, "\x91 \"A\x81\"\xE9\x0F\x00"s},
                                   {20, "\x89 \x0E\x00\x00:\x8F \x1F"s},
                                   {30, "X\xE7\x1D\x00\x00\x00\x80\xFF\x96"s}});
  ASSERT_EQ(read_tokenized_program(whole).text,
            "10 PRINT \"A\x81\"+0\r\n20 GOTO 0:REM \x1F\r\n30 X=.5 CHR$\r\n");
  for (size_t size = 1; size < whole.size(); ++size) {
    TokenizedProgram read = read_tokenized_program(whole.substr(0, size));
    EXPECT_EQ(read.form, Form::broken) << size;
    EXPECT_LE(read.broke_at, size) << size;
  }
}

TEST(TokenizedProgram, RealProgramsReadWhole) {
  const std::string corpus = test::corpus_folder();
  if (corpus.empty()) GTEST_SKIP() << "corpus not available";
  TokenizedProgram prime = read_tokenized_program(
      test::read_file(corpus + "/MS-DOS/v4.0-ozzie/bin/DISK1/BIN/PRIME.BAS"));
  ASSERT_EQ(prime.form, Form::program) << prime.why;
  EXPECT_EQ(prime.text,
            "10 DEFINT A-Z\r\n"
            "20 I=3\r\n"
            "30 FOR J=3 TO SQR(I)\r\n"
            "40 IF I/J=I\\J THEN 60\r\n"
            "50 NEXT:PRINT I;\r\n"
            "60 I=I+2\r\n"
            "70 GOTO 30\r\n");

  TokenizedProgram circle =
      read_tokenized_program(test::read_file(corpus + "/MS-DOS/v1.25/bin/CIRCLE.BAS"));
  ASSERT_EQ(circle.form, Form::program) << circle.why;
  EXPECT_TRUE(circle.text.starts_with(
      "940 REM The IBM Personal Computer Circle\r\n"
      "950 REM Version 1.10 (C)Copyright IBM Corp 1981, 1982\r\n"
      "960 REM Licensed Material - Program Property of IBM\r\n"
      "975 DEF SEG: POKE 106,0\r\n"
      "980 CLEAR,,8000:SAMPLES$=\"NO\"\r\n"
      "990 GOTO 1010\r\n"
      "1000 CLEAR,,8000:SAMPLES$=\"YES\"\r\n"
      "1010 KEY OFF:SCREEN 0,1:COLOR 15,0,0:WIDTH 40:CLS:LOCATE 5,19:PRINT \"IBM\"\r\n"))
      << circle.text.substr(0, 400);
  EXPECT_TRUE(
      circle.text.ends_with("1431 A$=INKEY$:IF A$=CHR$(27) THEN 1313\r\n"
                            "1440 GOTO 1350\r\n"));
}

}  // namespace
}  // namespace stelvan
