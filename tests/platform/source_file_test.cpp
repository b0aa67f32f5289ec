// Tests of the input channel: line ends, the end-of-file mark, the buffer boundary and
// very long lines.
#include "platform/source_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support/host_files.h"

namespace stelvan {
namespace {

class SourceFileTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(tmp.path().empty()); }
  std::string write_file(const std::string& content, const std::string& name = "source.bas") {
    tmp.file(name, content);
    return tmp.at(name);
  }
  // Every line of the file, with at_end() checked before each read.
  std::vector<std::string> read_all(const std::string& content) {
    SourceFile file;
    EXPECT_EQ(file.open(write_file(content)), 0);
    std::vector<std::string> lines;
    std::string line;
    while (!file.at_end()) {
      EXPECT_EQ(file.read_line(line), 0);
      lines.push_back(line);
    }
    EXPECT_EQ(file.read_line(line), 62);
    EXPECT_TRUE(file.at_end());
    return lines;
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

TEST_F(SourceFileTest, LineEndAcrossTheBufferBoundary) {
  const size_t buffer = 64 * 1024;
  // The CR is the last byte of one buffer load and its LF the first of the next.
  std::string first(buffer - 1, 'x');
  EXPECT_EQ(read_all(first + "\r\nY\r\n"), (std::vector<std::string>{first, "Y"}));
  // The code 26 is the first byte of the next load.
  std::string whole(buffer, 'z');
  EXPECT_EQ(read_all(whole + "\x1a" + "MORE"), (std::vector<std::string>{whole}));
}

TEST_F(SourceFileTest, ReadsAVeryLongLineWhole) {
  std::string big(12 * 1024 * 1024, 'a');
  for (size_t i = 0; i < big.size(); i += 997) big[i] = static_cast<char>('0' + i % 10);
  SourceFile file;
  ASSERT_EQ(file.open(write_file(big + "\r\nEND")), 0);
  std::string line;
  ASSERT_EQ(file.read_line(line), 0);
  EXPECT_EQ(line.size(), big.size());
  EXPECT_TRUE(line == big);
  EXPECT_FALSE(file.at_end());
  ASSERT_EQ(file.read_line(line), 0);
  EXPECT_EQ(line, "END");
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
  ASSERT_EQ(file.read_line(line), 0);
  file.close();
  EXPECT_FALSE(file.is_open());
  EXPECT_TRUE(file.at_end());
  EXPECT_EQ(file.read_line(line), 62);
  // Opening again starts from the beginning of the new file.
  ASSERT_EQ(file.open(write_file("C\r\nD")), 0);
  ASSERT_EQ(file.read_line(line), 0);
  EXPECT_EQ(line, "C");
}

}  // namespace
}  // namespace stelvan
