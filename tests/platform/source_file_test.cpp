// Tests of the input channel: line ends, the end-of-file mark, the buffer boundary, lines
// taken in pieces, very long lines and pipes.
#include "platform/source_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support/host_files.h"

namespace stelvan {
namespace {

// One line as the listing reads it: pieces of at most `most` bytes until the line end or
// the end of the file. 62 at the end already; the error of a failed load.
int read_line(SourceFile& file, std::string& line, size_t most = 64 * 1024) {
  line.clear();
  int error = file.load();
  if (error != 0) return error;
  if (file.at_end()) return 62;
  for (;;) {
    bool line_end = false;
    line.append(file.take_piece(most, line_end));
    if (line_end) return 0;
    error = file.load();
    if (error != 0 || file.at_end()) return error;
  }
}

class SourceFileTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(tmp.path().empty()); }
  std::string write_file(const std::string& content, const std::string& name = "source.bas") {
    tmp.file(name, content);
    return tmp.at(name);
  }
  // Every line of the file, with at_end() checked before each read; the same for pieces
  // of one byte, of a few bytes and of a whole buffer.
  std::vector<std::string> read_all(const std::string& content,
                                    LineEnds line_ends = LineEnds::dos) {
    std::vector<std::string> first;
    for (size_t most : {size_t{1}, size_t{3}, size_t{64 * 1024}}) {
      SCOPED_TRACE(most);
      SourceFile file;
      EXPECT_EQ(file.open(write_file(content), line_ends), 0);
      std::vector<std::string> lines;
      std::string line;
      while (file.load() == 0 && !file.at_end()) {
        EXPECT_EQ(read_line(file, line, most), 0);
        lines.push_back(line);
      }
      EXPECT_EQ(read_line(file, line), 62);
      EXPECT_TRUE(file.at_end());
      if (most == 1) first = lines;
      EXPECT_EQ(lines, first);
    }
    return first;
  }
  test::TempFolder tmp;
};

TEST_F(SourceFileTest, SplitsLinesAtCarriageReturns) {
  using Lines = std::vector<std::string>;
  struct Case {
    std::string content;
    Lines lines;
  };
  const Case cases[] = {
      {"A\rB\r\nC", {"A", "B", "C"}},
      {"A\r\n\r\nB\r\n", {"A", "", "B"}},
      {"A\r\r\nB", {"A", "", "B"}},
      {"A\n\rB", {"A\n", "B"}},        // a line feed not after a CR stays
      {"ONE\nTWO\n", {"ONE\nTWO\n"}},  // line feed ends make one line
      {"AB\x1a"
       "CD\rEF",
       {"AB"}},  // code 26 ends the file
      {"A\r\x1a", {"A"}},
      {"A\r\n\x1a\r\n", {"A"}},
      {"\x1a", {}},
      {"", {}},
      {"LAST", {"LAST"}},
      {std::string("N\0L\r", 4), {std::string("N\0L", 3)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.content));
    EXPECT_EQ(read_all(c.content), c.lines);
  }
}

// Files from DOS, from Unix, mixed ones and old Mac ones under each way of reading them.
TEST_F(SourceFileTest, LineEndsOfEachKindOfFileUnderEachReading) {
  using Lines = std::vector<std::string>;
  using enum LineEnds;
  struct Case {
    const char* kind;
    std::string content;
    LineEnds line_ends;
    Lines lines;
  };
  const Case cases[] = {
      {"LF only", "ONE\nTWO\n", dos, {"ONE\nTWO\n"}},
      {"LF only", "ONE\nTWO\n", unix, {"ONE", "TWO"}},
      {"LF only", "ONE\nTWO\n", auto_detect, {"ONE", "TWO"}},
      {"CR LF", "ONE\r\nTWO\r\n", dos, {"ONE", "TWO"}},
      {"CR LF", "ONE\r\nTWO\r\n", unix, {"ONE", "TWO"}},
      {"CR LF", "ONE\r\nTWO\r\n", auto_detect, {"ONE", "TWO"}},
      // A lone line feed inside a CR LF file stays in the text unless read the unix way.
      {"mixed", "ONE\r\nTWO\nTHREE\r\n", dos, {"ONE", "TWO\nTHREE"}},
      {"mixed", "ONE\r\nTWO\nTHREE\r\n", unix, {"ONE", "TWO", "THREE"}},
      {"mixed", "ONE\r\nTWO\nTHREE\r\n", auto_detect, {"ONE", "TWO\nTHREE"}},
      {"CR only", "ONE\rTWO\r", dos, {"ONE", "TWO"}},
      {"CR only", "ONE\rTWO\r", unix, {"ONE", "TWO"}},
      {"CR only", "ONE\rTWO\r", auto_detect, {"ONE", "TWO"}},
      {"LF, CR LF", "ONE\n\r\nTWO", unix, {"ONE", "", "TWO"}},
      {"LF only, code 26", "ONE\nTWO\x1a\n", auto_detect, {"ONE", "TWO"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + " " + ::testing::PrintToString(c.content) + " read " +
                 (c.line_ends == dos    ? "dos"
                  : c.line_ends == unix ? "unix"
                                        : "auto"));
    EXPECT_EQ(read_all(c.content, c.line_ends), c.lines);
  }
}

// Automatic reading looks at the first 64 KiB of the file only.
TEST_F(SourceFileTest, AutomaticLineEndsAreToldFromTheFirst64KiB) {
  std::string lf_lines;
  for (int i = 0; i < 32 * 1024; ++i) lf_lines += "L\n";
  ASSERT_EQ(lf_lines.size(), 64u * 1024);
  // A CR after them: the file is read the unix way, so the LF after the CR is its end.
  std::vector<std::string> lines = read_all(lf_lines + "C\r\nD\n", LineEnds::auto_detect);
  ASSERT_EQ(lines.size(), 32u * 1024 + 2);
  EXPECT_EQ(lines[0], "L");
  EXPECT_EQ(lines[32 * 1024], "C");
  EXPECT_EQ(lines[32 * 1024 + 1], "D");
  // A CR among them: the DOS way, the line feeds stay in the text.
  lines = read_all("C\r\n" + lf_lines + "D\n", LineEnds::auto_detect);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "C");
  EXPECT_EQ(lines[1], lf_lines + "D\n");
}

TEST_F(SourceFileTest, LineEndAcrossTheBufferBoundary) {
  const size_t buffer = 64 * 1024;
  // The CR is the last byte of one buffer load and its LF the first of the next.
  std::string first(buffer - 1, 'x');
  EXPECT_EQ(read_all(first + "\r\nY\r\n"), (std::vector<std::string>{first, "Y"}));
  // The code 26 is the first byte of the next load.
  std::string whole(buffer, 'z');
  EXPECT_EQ(read_all(whole + "\x1a" + "MORE"), (std::vector<std::string>{whole}));
  // Read the unix way: an LF that begins the next load ends the line, and a CR LF cut
  // apart by the loads is one line end.
  EXPECT_EQ(read_all(whole + "\nY\n", LineEnds::unix), (std::vector<std::string>{whole, "Y"}));
  EXPECT_EQ(read_all(first + "\r\nY\n", LineEnds::unix), (std::vector<std::string>{first, "Y"}));
}

TEST_F(SourceFileTest, ACarriageReturnThatEndsTheDataIsNoPlainLine) {
  // The second load is "Y\r": the byte after it in the buffer is still the first load's
  // "\n", which no run of plain lines may take for its LF.
  const size_t buffer = 64 * 1024;
  const std::string filler(buffer - 5, 'z');
  SourceFile file;
  ASSERT_EQ(file.open(write_file("x\r\n" + filler + "\r\nY\r")), 0);
  std::string taken;
  for (;;) {
    ASSERT_EQ(file.load(), 0);
    ASSERT_FALSE(file.at_end());
    int lines = 64;
    std::string_view run = file.plain_lines(0, buffer, lines);
    if (lines == 0) break;
    taken += run;
    file.pass_over(run.size());
  }
  EXPECT_TRUE(taken == "x\r\n" + filler + "\r\n");
  std::string line;
  ASSERT_EQ(read_line(file, line), 0);
  EXPECT_EQ(line, "Y");
  EXPECT_EQ(read_line(file, line), 62);
}

TEST_F(SourceFileTest, RunsOfLinesWithLfEndsAreCopiedWithCrLfEnds) {
  // Lines of every length up to the page width, the last of them ending with the first
  // buffer load, so that the copies read past their lines, up to past the data; then a
  // line too long for the width, which ends the run.
  const size_t buffer = 64 * 1024;
  const size_t width = 96;
  std::string content;
  std::string expected;
  auto add = [&](size_t n) {
    std::string line(n, static_cast<char>('a' + n % 26));
    content += line + "\n";
    expected += line + "\r\n";
  };
  for (size_t n = 0; buffer - content.size() > 2 * (width + 1); n = (n + 1) % (width + 1)) add(n);
  const size_t rest = buffer - content.size();
  add(rest / 2 - 1);
  add(rest - rest / 2 - 1);
  ASSERT_EQ(content.size(), buffer);
  const std::string too_long(width + 1, 'T');
  SourceFile file;
  ASSERT_EQ(file.open(write_file(content + too_long + "\nEND\n"), LineEnds::unix), 0);
  std::string copied;
  for (;;) {
    ASSERT_EQ(file.load(), 0);
    ASSERT_FALSE(file.at_end());
    int lines = 64;
    std::string out(64 * (width + 2) + SourceFile::kCopySlack, '\0');
    size_t written = 0;
    size_t taken = file.plain_lf_lines(0, width, lines, out.data(), written);
    if (lines == 0) break;
    copied.append(out, 0, written);
    file.pass_over(taken);
  }
  EXPECT_TRUE(copied == expected);
  std::string line;
  ASSERT_EQ(read_line(file, line), 0);
  EXPECT_EQ(line, too_long);
}

TEST_F(SourceFileTest, ReadsAVeryLongLineWhole) {
  std::string big(12 * 1024 * 1024, 'a');
  for (size_t i = 0; i < big.size(); i += 997) big[i] = static_cast<char>('0' + i % 10);
  SourceFile file;
  ASSERT_EQ(file.open(write_file(big + "\r\nEND")), 0);
  std::string line;
  ASSERT_EQ(read_line(file, line), 0);
  EXPECT_EQ(line.size(), big.size());
  EXPECT_TRUE(line == big);
  EXPECT_EQ(file.load(), 0);
  EXPECT_FALSE(file.at_end());
  ASSERT_EQ(read_line(file, line), 0);
  EXPECT_EQ(line, "END");
  EXPECT_EQ(file.load(), 0);
  EXPECT_TRUE(file.at_end());
}

TEST_F(SourceFileTest, OpenFailuresAndClosedChannel) {
  SourceFile file;
  EXPECT_EQ(file.open(tmp.at("nosuch.bas")), 53);
  EXPECT_EQ(file.open(tmp.path()), 75);
  EXPECT_FALSE(file.is_open());
  if (::geteuid() != 0) {
    std::string path = write_file("X", "locked.bas");
    ::chmod(path.c_str(), 0);
    EXPECT_EQ(file.open(path), 70);
  }
  ASSERT_EQ(file.open(write_file("A\rB")), 0);
  std::string line;
  ASSERT_EQ(read_line(file, line), 0);
  file.close();
  EXPECT_FALSE(file.is_open());
  EXPECT_TRUE(file.at_end());
  EXPECT_EQ(read_line(file, line), 62);
  // Opening again starts from the beginning of the new file.
  ASSERT_EQ(file.open(write_file("C\r\nD")), 0);
  ASSERT_EQ(read_line(file, line), 0);
  EXPECT_EQ(line, "C");
}

}  // namespace
}  // namespace stelvan
