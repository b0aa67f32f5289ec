// The settings file: what is written, how hand-written files are read, and that a
// failed save leaves the previous file as it was.
#include "output/settings_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "output/setup_fixture.h"

namespace stelvan {
namespace {

struct Values {
  std::string device;
  int length, width, lpi, alternate;
  std::string eject;
};

class SettingsFile : public test::SetupTest {
 protected:
  void set(const Values& v) {
    c.st.printer_device = v.device;
    c.st.page_length = v.length;
    c.st.page_width = v.width;
    c.st.lines_per_inch = v.lpi;
    c.st.alternate_lpi = v.alternate;
    c.st.page_eject_code = v.eject;
  }
  void expect(const Values& v) {
    EXPECT_EQ(c.st.printer_device, v.device);
    EXPECT_EQ(c.st.page_length, v.length);
    EXPECT_EQ(c.st.page_width, v.width);
    EXPECT_EQ(c.st.lines_per_inch, v.lpi);
    EXPECT_EQ(c.st.alternate_lpi, v.alternate);
    EXPECT_EQ(c.st.page_eject_code, v.eject);
  }
  // A file of the given lines, each ended by 13, 10.
  void write_lines(const std::vector<std::string>& lines) {
    std::string bytes;
    for (const auto& l : lines) bytes += l + "\r\n";
    m.write_file("$morwe.nt$", bytes);
  }
  const std::string path = "C:\\$morwe.nt$";
};

TEST_F(SettingsFile, WrittenFileHoldsTwelveLines) {
  set({"lpt2:", 88, 80, 8, 6, "\f"});
  settings_file(c, path, "write");
  EXPECT_EQ(m.read_file("$morwe.nt$"),
            "C:\\$morwe.nt$\r\nStelvan Full Lister\r\nlpt2:\r\n 88\r\n 80\r\n 8\r\n 6\r\n\f\r\n"
            "Printer Setup 1\r\nQ.T.Morwent\r\n09-23-1992\r\n10:15:30\r\n");
  EXPECT_EQ(c.st.format_tag, "Printer Setup 1");
  EXPECT_EQ(c.st.active_trap, &general_error_trap);
}

TEST_F(SettingsFile, WrittenValuesReadBackTheSame) {
  const Values cases[] = {
      {"lpt1:", 66, 132, 6, 8, "\f"},
      {"lpt3:", 51, 96, 8, 6, ""},
      {"Com2:", 32767, 1, 1, 32767, ""},
      {"C:\\OUT\\LISTING.TXT", 1, 256, 8, 6, "\f"},
      // Texts the reader would cut, shorten or take as quoted: a comma, a leading double
      // quote, leading and trailing blanks, tabs, line ends, a double quote inside.
      {"C:\\ODD,NAME.TXT", 66, 80, 6, 8, "\f"},
      {"\"lpt2:", 66, 80, 6, 8, "\f"},
      {"\"q\"", 66, 80, 6, 8, "\f"},
      {"  lead.txt", 66, 80, 6, 8, "\f"},
      {"trail.txt  ", 66, 80, 6, 8, "\f"},
      {" ", 66, 80, 6, 8, "\f"},
      {"tab\there", 66, 80, 6, 8, "\f"},
      {"two\r\nlines\n", 66, 80, 6, 8, "\f"},
      {"say\"cheese\"", 66, 80, 6, 8, ""},
      // A file named like a number in STR-form.
      {" 2", 66, 80, 6, 8, "\f"},
  };
  for (const Values& v : cases) {
    SCOPED_TRACE(v.device);
    set(v);
    settings_file(c, path, "WRITE");
    set({"x", 0, 0, 0, 0, "x"});
    settings_file(c, path, "Read");
    expect(v);
  }
}

TEST_F(SettingsFile, TextsThatCannotBeWrittenReadAsAbsentAndKeepTheRest) {
  // A double quote cannot stand in a quoted item, and these need one.
  for (const std::string device : {"a\"b,c", " \"x", "q\"\tq"}) {
    SCOPED_TRACE(device);
    set({device, 88, 80, 8, 6, "\f"});
    settings_file(c, path, "write");
    set({"x", 0, 0, 0, 0, "x"});
    settings_file(c, path, "read");
    expect({"", 88, 80, 8, 6, "\f"});
  }
}

TEST_F(SettingsFile, HandWrittenFiles) {
  struct Case {
    const char* what;
    std::vector<std::string> lines;
    Values values;
  };
  const std::vector<std::string> trailer = {"Printer Setup 1", "Q.T.Morwent", "01-02-1993",
                                            "11:12:13"};
  auto file = [&](std::vector<std::string> data) {
    std::vector<std::string> lines = {"C:\\$morwe.nt$", "Stelvan Full Lister"};
    lines.insert(lines.end(), data.begin(), data.end());
    lines.insert(lines.end(), trailer.begin(), trailer.end());
    return lines;
  };
  const Case cases[] = {
      {"plain", file({"lpt2:", " 88", " 80", " 8", " 6", "\f"}), {"lpt2:", 88, 80, 8, 6, "\f"}},
      {"fractions floored",
       file({"lpt1:", " 66.9", "1.99", "6", "8", ""}),
       {"lpt1:", 66, 1, 6, 8, ""}},
      {"comma in the device line: later lines one item later",
       file({"lpt1:,x", " 66", " 132", " 6", " 8", "\f"}),
       {"lpt1:", 0, 66, 132, 6, ""}},
      // Values the setup screen would not take are absent, so that its defaults apply.
      {"width beyond 256",
       file({"lpt1:", " 66", " 300", " 6", " 8", "\f"}),
       {"lpt1:", 66, 0, 6, 8, "\f"}},
      {"numbers below 1",
       file({"lpt1:", "-0.5", " 0", "-8", " 6", "\f"}),
       {"lpt1:", 0, 0, 0, 6, "\f"}},
      {"page format control other than the form feed",
       file({"lpt1:", " 66", " 80", " 6", " 8", "x"}),
       {"lpt1:", 66, 80, 6, 8, ""}},
      {"quoted device",
       file({"\"lpt2:,x\" tail", " 66", " 132", " 6", " 8", "\f"}),
       {"lpt2:,x", 66, 132, 6, 8, "\f"}},
      {"blanks, tabs",
       file({"   lp\tt3:", "  5\t1", "96 chars", "6", "8", ""}),
       {"lpt3:", 51, 96, 6, 8, ""}},
      {"no numbers",
       file({"LISTING.TXT", "abc", "", "-", "+", ""}),
       {"LISTING.TXT", 0, 0, 0, 0, ""}},
      {"numbers beyond 16 bits",
       file({"lpt1:", " 70000", "-40000", " 6", " 8", ""}),
       {"lpt1:", 0, 0, 6, 8, ""}},
      {"other tag and marker",
       {"X", "Y", "lpt3:", " 66", " 80", " 6", " 8", "", "Other", "Mark", "", ""},
       {"lpt3:", 66, 80, 6, 8, ""}},
      {"date and time missing",
       {"C:\\$morwe.nt$", "T", "lpt2:", " 88", " 80", " 8", " 6", "\f", "Printer Setup 1",
        "Q.T.Morwent"},
       {"", 0, 0, 0, 0, ""}},
      {"empty file", {}, {"", 0, 0, 0, 0, ""}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    write_lines(k.lines);
    set({"old", 1, 2, 3, 4, "old"});
    settings_file(c, path, "read");
    expect(k.values);
    EXPECT_EQ(c.st.active_trap, &general_error_trap);
  }
}

TEST_F(SettingsFile, LastLineWithoutLineEndIsRead) {
  m.write_file("$morwe.nt$", "N\r\nT\r\nlpt2:\r\n 60\r\n 80\r\n 6\r\n 8\r\n\f\r\nP\r\nQ\r\nD\r\nT");
  settings_file(c, path, "read");
  expect({"lpt2:", 60, 80, 6, 8, "\f"});
}

TEST_F(SettingsFile, MissingFileOrFolderGivesEmptyValues) {
  for (const std::string& p :
       {path, std::string("C:\\NOWHERE\\$morwe.nt$"), std::string("Q:\\$morwe.nt$")}) {
    SCOPED_TRACE(p);
    set({"old", 1, 2, 3, 4, "old"});
    settings_file(c, p, "read");
    expect({"", 0, 0, 0, 0, ""});
    EXPECT_EQ(c.st.active_trap, &general_error_trap);
  }
  EXPECT_FALSE(settings_exist());
}

TEST_F(SettingsFile, EmptyFileNameReadsAndWritesNothing) {
  std::vector<std::string> lines = {"a", "b"};
  line_record_file(c, "", "read", lines, 2);
  EXPECT_EQ(lines, (std::vector<std::string>{"a", "b"}));
  line_record_file(c, "", "write", lines, 2);
  EXPECT_EQ(c.st.active_trap, &general_error_trap);
}

TEST_F(SettingsFile, OtherOperationWordsEndTheProgram) {
  EXPECT_EQ(test::end_status([&] { settings_file(c, path, "append"); }), 1);
  EXPECT_EQ(m.io.screen.row_text(0, 1).substr(0, 20), "incorrect operation ");
  std::vector<std::string> lines(6);
  EXPECT_EQ(test::end_status([&] { line_record_file(c, path, "delete", lines, 6); }), 1);
  EXPECT_FALSE(settings_exist());
}

class FailedSave : public SettingsFile {
 protected:
  void SetUp() override {
    set({"lpt3:", 51, 96, 8, 6, ""});
    settings_file(c, path, "write");
    old_file = m.read_file("$morwe.nt$");
    set({"lpt2:", 88, 80, 6, 8, "\f"});
  }
  void TearDown() override {
    EXPECT_EQ(m.read_file("$morwe.nt$"), old_file);
    EXPECT_EQ(c.st.active_trap, &general_error_trap);
    settings_file(c, path, "read");
    expect({"lpt3:", 51, 96, 8, 6, ""});
  }
  std::string old_file;
};

TEST_F(FailedSave, TemporaryFileCannotBeMade) {
  // The folder refuses new files (as one without write permission would).
  struct NoNewFiles : HostSettingsStore {
    int replace(const std::string&, std::string_view) override { return kAccessError; }
  };
  m.io.settings_store = std::make_unique<NoNewFiles>();
  settings_file(c, path, "write");
}

TEST_F(FailedSave, DiskIsFull) {
  // The host refuses the new file as a full disk would; reading still works.
  struct FullDisk : HostSettingsStore {
    int replace(const std::string&, std::string_view) override { return kDiskFull; }
  };
  m.io.settings_store = std::make_unique<FullDisk>();
  settings_file(c, path, "write");
  EXPECT_EQ(m.io.screen.row_text(0, 1), std::string(80, ' '));
}

TEST_F(FailedSave, FolderOfTheFileIsMissing) {
  settings_file(c, "C:\\NOWHERE\\$morwe.nt$", "write");
  EXPECT_FALSE(std::filesystem::exists(m.dir + "/NOWHERE"));
}

}  // namespace
}  // namespace stelvan
