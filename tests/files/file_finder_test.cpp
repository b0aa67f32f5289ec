// The file finder over a temporary drive C:: the grid, navigation read back from the
// screen, folders, masks, the listing trap, large folders and the confirmation.
#include "files/file_finder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <utility>
#include <vector>

#include "runtime/events.h"
#include "runtime/traps.h"
#include "shell/error_report.h"
#include "support/machine.h"
#include "text/text_ops.h"

namespace stelvan {
namespace {

// Keys from a script: characters as typed ("\r" is Enter), and <R> <L> <U> <D> for the
// arrow keys, <E> for End, <I> for Insert, <F> for F1.
std::deque<KeyPress> script(const std::string& text) {
  std::deque<KeyPress> keys;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '<' && i + 2 < text.size() && text[i + 2] == '>') {
      uint8_t scan = 0;
      switch (text[i + 1]) {
        case 'R':
          scan = kScanRight;
          break;
        case 'L':
          scan = kScanLeft;
          break;
        case 'U':
          scan = kScanUp;
          break;
        case 'D':
          scan = kScanDown;
          break;
        case 'E':
          scan = kScanEnd;
          break;
        case 'I':
          scan = kScanInsert;
          break;
        case 'F':
          scan = 59;
          break;  // F1
        default:
          ADD_FAILURE() << "unknown key " << text[i + 1];
      }
      keys.push_back(test::extended_key(scan));
      i += 2;
      continue;
    }
    auto one = test::keys_of(std::string(1, text[i]));
    keys.push_back(one.front());
  }
  return keys;
}

// What the screen showed when a key was asked for.
struct Look {
  int row = 0;  // the highlighted cell (0 when there is none)
  int col = 0;
  int visible_page = 0;
  int32_t checkpoint = 0;
  std::vector<std::string> page0;  // rows 1 to 25, [0] unused
  std::vector<std::string> page1;
};

const char* const kEnd = "<program end>";

class FileFinder : public ::testing::Test {
 protected:
  FileFinder() {
    attach_keyboard_hook(c);
    install_trap(c, general_error_trap);
  }

  void folder(const std::string& name) const {
    std::filesystem::create_directories(std::filesystem::path(m.dir) / name);
  }
  void file(const std::string& name) const { m.write_file(name, "PRINT 1\r\n"); }

  // Runs the finder with the keys of a script; kEnd when the keys ran out.
  std::string run(const std::string& keys) {
    looks.clear();
    c.st.break_pending = false;  // the end of the previous run's keys
    m.set_keys(script(keys)).before_read = [this](bool) {
      if (before_key) before_key(static_cast<int>(looks.size()));
      looks.push_back(look());
    };
    try {
      return file_finder(c);
    } catch (const ProgramEnd&) {
      return kEnd;
    }
  }

  Look look() const {
    Look l;
    const Screen& s = m.io.screen;
    for (int r = 1; r <= 25 && l.row == 0; ++r)
      for (int col = 1; col <= 80; ++col)
        if (s.attr_at(0, r, col) == 0x70) {
          l.row = r;
          l.col = col;
          break;
        }
    l.visible_page = s.visible_page();
    l.checkpoint = c.st.checkpoint_number;
    l.page0.push_back("");
    l.page1.push_back("");
    for (int r = 1; r <= 25; ++r) {
      l.page0.push_back(m.row(r, 0));
      l.page1.push_back(m.row(r, 1));
    }
    return l;
  }

  test::TestMachine m;
  Ctx c{m.io, RunState{}};
  std::vector<Look> looks;
  std::function<void(int)> before_key;
};

// A row of grid cells as read back (trailing blanks dropped).
std::string cells(std::initializer_list<const char*> texts) {
  std::string row;
  for (const char* t : texts) {
    std::string cell = t;
    cell.resize(18, ' ');
    row += cell;
  }
  return strip_trailing(row, " ");
}

std::pair<int, int> at(const Look& l) {
  return {l.row, l.col};
}

TEST_F(FileFinder, GridCellsShowNameExtensionAndFolderMark) {
  file("PROG.BAS");
  file("README");
  file("A.B");
  folder("SUB");
  folder("SUB.DIR");
  file("SUB/INNER.BAS");
  list_directory(c, "c:\\");
  EXPECT_EQ(m.row(1), "");
  EXPECT_EQ(m.row(2), cells({"A       .B", "PROG    .BAS", "README", "SUB         <DIR>"}));
  EXPECT_EQ(m.row(3), cells({"SUB     .DIR<DIR>"}));
  for (int r = 4; r <= 24; ++r) EXPECT_EQ(m.row(r), "") << r;
  // Row 25: the search path and blanks up to column 79, written without a line end.
  EXPECT_EQ(m.io.screen.row_text(0, 25), "c:\\" + std::string(77, ' '));
  EXPECT_EQ(m.io.screen.attr_at(0, 2, 1), 0x07);
  EXPECT_EQ(m.io.screen.cursor_row(), 1);
  EXPECT_EQ(m.io.screen.cursor_col(), 1);
  EXPECT_EQ(c.st.active_trap, &general_error_trap);

  // In a folder "." and ".." come first and read back alike.
  list_directory(c, "c:\\SUB\\");
  EXPECT_EQ(m.row(2), cells({"        .   <DIR>", "        .   <DIR>", "INNER   .BAS"}));
  EXPECT_EQ(m.row(25), "c:\\SUB\\");
}

TEST_F(FileFinder, ASearchPathLongerThanTheLastRowShowsItsEnd) {
  std::string path;
  for (int level = 1; level <= 9; ++level) path += "FOLDER_" + std::to_string(level) + "/";
  folder(path);
  std::string dos = "c:\\" + replace_all(path, "/", "\\");
  ASSERT_GT(dos.size(), 79u);
  list_directory(c, dos);
  EXPECT_EQ(m.io.screen.row_text(0, 25), dos.substr(dos.size() - 79) + " ");
  EXPECT_EQ(m.row(1), "");
  EXPECT_EQ(m.row(2), cells({"        .   <DIR>", "        .   <DIR>"}));
}

TEST_F(FileFinder, ArrowKeysWrapAndEmptyCellsGoBackToTheFirstCell) {
  // Ten files: rows 2 and 3 full, row 4 holds two cells.
  for (char ch = '0'; ch <= '9'; ++ch) file(std::string("F") + ch + ".BAS");
  struct Case {
    const char* keys;  // after the drive key
    std::pair<int, int> cell;
    const char* what;
  } cases[] = {
      {"", {2, 1}, "start"},
      {"<R><R><R>", {2, 55}, "right"},
      {"<D><R><R><R><R>", {3, 1}, "right from 55 wraps to column 1 of the row"},
      {"<D><L>", {3, 55}, "left from 1 wraps to 55"},
      {"<R><U>", {2, 1}, "up to the blank row 1"},
      {"<D><D><R>", {4, 19}, "short last row"},
      {"<D><D><R><R>", {2, 1}, "onto an empty cell in the last row"},
      {"<R><D><D><D>", {2, 1}, "below the last row"},
      {"<R>x<F>", {2, 19}, "character keys and other keys are ignored"},
  };
  for (const auto& t : cases) {
    std::string keys = std::string("c") + t.keys;
    EXPECT_EQ(run(keys), kEnd);
    ASSERT_FALSE(looks.empty());
    EXPECT_EQ(at(looks.back()), t.cell) << t.what;
    // Only one cell is highlighted, its 17 characters in 0 on 7; the others are normal.
    const Screen& s = m.io.screen;
    for (int col = 1; col <= 80; ++col) {
      bool lit = col >= t.cell.second && col < t.cell.second + 17;
      EXPECT_EQ(s.attr_at(0, t.cell.first, col), lit ? 0x70 : 0x07) << t.what << " col " << col;
    }
    EXPECT_EQ(looks.back().checkpoint, 670) << t.what;
  }
}

TEST_F(FileFinder, FoldersAreEnteredAndLeftByDotEntriesAndEnd) {
  file("A.BAS");
  folder("SUB");
  file("SUB/INNER.BAS");
  folder("SUB/DEEP");
  // Into SUB; "." goes up; into SUB; ".." goes up; into SUB, into DEEP; End, End: root;
  // End at the root: the drive prompt again; Enter there gives no file.
  EXPECT_EQ(run("c<R>\r\r<R>\r<R>\r<R>\r<R><R>\r<E><E><E>\r"), "");
  auto path_row = [&](size_t i) { return looks.at(i).page0[25]; };
  EXPECT_EQ(path_row(1), "c:\\");
  EXPECT_EQ(looks[3].page0[2],
            cells({"        .   <DIR>", "        .   <DIR>", "DEEP        <DIR>", "INNER   .BAS"}));
  EXPECT_EQ(path_row(3), "c:\\SUB\\");
  EXPECT_EQ(at(looks[3]), std::pair(2, 1));
  EXPECT_EQ(path_row(4), "c:\\");
  EXPECT_EQ(path_row(6), "c:\\SUB\\");
  EXPECT_EQ(path_row(8), "c:\\");
  EXPECT_EQ(path_row(10), "c:\\SUB\\");
  EXPECT_EQ(path_row(13), "c:\\SUB\\DEEP\\");
  EXPECT_EQ(path_row(14), "c:\\SUB\\");
  EXPECT_EQ(path_row(15), "c:\\");
  const Look& prompt = looks.at(16);
  EXPECT_EQ(prompt.page0[1], std::string(26, ' ') + "File Finder Control Program");
  EXPECT_EQ(prompt.page0[23], std::string(19, ' ') + "Enter Base Drive Letter  a-z ?");
  EXPECT_EQ(looks.size(), 17u);
}

TEST_F(FileFinder, TheChosenFileIsConfirmedAndReturnedInUpperCase) {
  folder("SUB");
  file("SUB/PROG.BAS");
  // "n" (lower case) starts again at the drive prompt; an answer other than y or n
  // asks again; "y" returns the path.
  std::string chosen = run("c\r<R><R>\rn\rc\r<R><R>\rmaybe\ry\r");
  EXPECT_EQ(chosen, "C:\\SUB\\PROG.BAS");
  // The confirmation shows the path in upper case at row 12 and asks below it.
  const Look& ask = looks.at(5);
  EXPECT_EQ(ask.page0[12], "C:\\SUB\\PROG.BAS");
  EXPECT_EQ(ask.page0[13], "is this correct ? y/n ?");
  EXPECT_EQ(looks.at(7).page0[1], std::string(26, ' ') + "File Finder Control Program");
  const Look& again = looks.back();
  EXPECT_EQ(again.page0[13], "is this correct ? y/n ? maybe");
  EXPECT_EQ(again.page0[14], "is this correct ? y/n ? y");
  EXPECT_EQ(m.io.screen.foreground(), 15);
  EXPECT_EQ(m.io.screen.background(), 0);
  // The returned name opens the file the user saw.
  auto resolved = m.io.drives.resolve_existing(chosen);
  EXPECT_EQ(resolved.error, 0);
  EXPECT_EQ(std::filesystem::path(resolved.host_path),
            std::filesystem::path(m.dir) / "SUB/PROG.BAS");
}

TEST_F(FileFinder, ALongHostNameIsChosenThroughItsAlias) {
  m.write_file("a long program name.bas", "PRINT 2\r\n");
  std::string chosen = run("c\ry\r");
  ASSERT_NE(chosen, kEnd);
  EXPECT_EQ(chosen.substr(0, 3), "C:\\");
  EXPECT_NE(chosen.find('~'), std::string::npos) << chosen;
  EXPECT_EQ(chosen.substr(chosen.size() - 4), ".BAS");
  auto resolved = m.io.drives.resolve_existing(chosen);
  ASSERT_EQ(resolved.error, 0) << chosen;
  EXPECT_EQ(std::filesystem::path(resolved.host_path),
            std::filesystem::path(m.dir) / "a long program name.bas");
}

TEST_F(FileFinder, AUtf8HostNameShowsItsCodePage437Letters) {
  m.write_file(
      "gr\xc3\xbc\xc3\x9f"
      "e.bas",
      "PRINT 2\r\n");  // grüße.bas
  list_directory(c, "c:\\");
  EXPECT_EQ(m.row(2), cells({"GR\x9A\xE1"
                             "E   .BAS"}));
  std::string chosen = run("c\ry\r");
  EXPECT_EQ(chosen,
            "C:\\GR\x9A\xE1"
            "E.BAS");
  auto resolved = m.io.drives.resolve_existing(chosen);
  ASSERT_EQ(resolved.error, 0);
  EXPECT_EQ(std::filesystem::path(resolved.host_path), std::filesystem::path(m.dir) /
                                                           "gr\xc3\xbc\xc3\x9f"
                                                           "e.bas");
}

TEST_F(FileFinder, EnterOrACursorKeyAtTheDrivePromptGivesNoFile) {
  for (const char* keys : {"\r", "<U>", "<E>"}) {
    EXPECT_EQ(run(keys), "") << keys;
    EXPECT_EQ(looks.size(), 1u) << keys;
  }
}

TEST_F(FileFinder, AMaskRestrictsTheListingAndIsDroppedInAFolder) {
  file("A.BAS");
  file("B.TXT");
  file("SA.BAS");
  folder("SUB");
  file("SUB/C.TXT");
  // Insert; mask S*.*, not accepted (the screen is shown again); mask S*.*, accepted;
  // then Enter on SUB (the second cell).
  run("c<I>S*.*\rn\rS*.*\ry\r<R>\r");
  const Look& mask = looks.at(7);
  EXPECT_EQ(mask.page0[10], "current search path is  c:\\");
  EXPECT_EQ(mask.page0[11], "");
  EXPECT_EQ(mask.page0[12], "enter a DOS path or file.ext mask");
  EXPECT_EQ(mask.page0[13], "a 'cr' is no search mask  ? S*.*");
  EXPECT_EQ(mask.page0[14], "");
  EXPECT_EQ(mask.page0[15], " new search path is  c:\\S*.*");
  EXPECT_EQ(mask.page0[16], "");
  EXPECT_EQ(mask.page0[17], "is this ok ? y/n  ?");
  // "n" shows the mask screen again from its start.
  EXPECT_EQ(looks.at(9).page0[13], "a 'cr' is no search mask  ?");
  const Look& masked = looks.at(16);
  EXPECT_EQ(masked.page0[2], cells({"SA      .BAS", "SUB         <DIR>"}));
  EXPECT_EQ(masked.page0[25], "c:\\S*.*");
  const Look& sub = looks.at(18);
  EXPECT_EQ(sub.page0[25], "c:\\SUB\\");
  EXPECT_EQ(sub.page0[2], cells({"        .   <DIR>", "        .   <DIR>", "C       .TXT"}));
  // An empty mask lists the whole level again.
  run("c<I>\ry\r");
  EXPECT_EQ(looks.back().page0[25], "c:\\");
  EXPECT_EQ(looks.back().page0[2],
            cells({"A       .BAS", "B       .TXT", "SA      .BAS", "SUB         <DIR>"}));
}

TEST_F(FileFinder, AFileChosenUnderAMaskWithAFolderPartIsTakenFromThatFolder) {
  file("PROG.BAS");  // a file of the same name one level up must not be the one listed
  file("SUB/PROG.BAS");
  folder("SUB/DEEP");
  EXPECT_EQ(run("c<I>SUB\\*.BAS\ry\r\ry\r"), "C:\\SUB\\PROG.BAS");
  EXPECT_EQ(run("c<I>SUB\\*.*\ry\r<R><R>\r"), kEnd);
  EXPECT_EQ(looks.back().page0[25], "c:\\SUB\\DEEP\\");
}

TEST_F(FileFinder, AMaskThatMatchesNothingLeadsBackToTheMaskScreen) {
  file("A.BAS");
  // The error report reads a typed line: Enter answers it.
  EXPECT_EQ(run("c<I>*.XYZ\ry\r\r*.BAS\ry\r\ry\r"), "C:\\A.BAS");
  // The key that answers the report: the notice is on page 0, the report on page 1.
  const Look& report = looks.at(10);
  EXPECT_EQ(report.page0[5], "c:\\*.XYZ  mask not valid   no files found");
  EXPECT_EQ(report.page0[6], "");
  EXPECT_EQ(report.page0[7], " enter 'cr' to renter a new  mask");
  EXPECT_EQ(report.visible_page, 1);
  EXPECT_EQ(report.page1[11], std::string(39, ' ') + "53");
  const Look& mask = looks.at(11);
  EXPECT_EQ(mask.visible_page, 0);
  EXPECT_EQ(mask.checkpoint, 8010);
  EXPECT_EQ(mask.page0[10], "current search path is  c:\\*.XYZ");
  EXPECT_EQ(c.st.trapped_error, 53);
  EXPECT_EQ(c.st.active_trap, &general_error_trap);
}

TEST_F(FileFinder, ADriveOrPathThatIsNotThereLeadsBackToTheDrivePrompt) {
  folder("SUB");
  struct Case {
    const char* keys;
    const char* message_row;
    int error;
  } cases[] = {
      {"q", "q:\\  not a valid disk or path or both", 71},
      {"c<I>NOSUCH\\*.*\ry\r", "c:\\NOSUCH\\*.*  not a valid disk or path or both", 76},
  };
  for (const auto& t : cases) {
    EXPECT_EQ(run(std::string(t.keys) + "\r\r"), "") << t.keys;
    ASSERT_GE(looks.size(), 3u);
    const Look& report = looks[looks.size() - 2];
    EXPECT_EQ(report.page0[5], t.message_row);
    EXPECT_EQ(report.page0[7], " enter 'cr' to enter a correct drive or path");
    EXPECT_EQ(report.visible_page, 1);
    const Look& prompt = looks.back();
    EXPECT_EQ(prompt.page0[1], std::string(26, ' ') + "File Finder Control Program") << t.keys;
    EXPECT_EQ(prompt.checkpoint, 8000);
    EXPECT_EQ(c.st.trapped_error, t.error);
    EXPECT_EQ(c.st.active_trap, &general_error_trap);
  }
}

TEST_F(FileFinder, QuitAtTheListingReportEndsTheProgram) {
  EXPECT_EQ(run("q"
                "q\r"),
            kEnd);
  EXPECT_EQ(looks.size(), 3u);
  EXPECT_EQ(m.row(8), " program Problem");
}

// Names F001.BAS, F002.BAS, ... and the grid row that holds entries first to last.
std::string name_of(int n) {
  std::string digits = std::to_string(n);
  return "F" + std::string(3 - digits.size(), '0') + digits + ".BAS";
}
std::string grid_row(int first, int last) {
  std::string row;
  for (int n = first; n <= last; ++n) {
    std::string cell = name_of(n).substr(0, 4) + "    .BAS";
    cell.resize(18, ' ');
    row += cell;
  }
  return strip_trailing(row, " ");
}

TEST_F(FileFinder, EightyFourEntriesFitTheScreen) {
  for (int n = 1; n <= 84; ++n) file(name_of(n));
  run("c");
  const Look& l = looks.at(1);
  EXPECT_EQ(l.page0[1], "");
  for (int r = 2; r <= 22; ++r) EXPECT_EQ(l.page0[r], grid_row(4 * (r - 2) + 1, 4 * (r - 1))) << r;
  EXPECT_EQ(l.page0[23], "");
  EXPECT_EQ(l.page0[24], "");
  EXPECT_EQ(l.page0[25], "c:\\");
  EXPECT_EQ(at(l), std::pair(2, 1));
  EXPECT_EQ(m.row(5, 1), "") << "no notice";
}

TEST_F(FileFinder, ALargerDirectoryShowsTheNoticeAndItsLastRows) {
  for (int monochrome : {0, 10}) {
    SCOPED_TRACE(monochrome);
    for (int n = 1; n <= 89; ++n) file(name_of(n));
    c.st.monochrome_display = monochrome;
    m.io.screen.set_pages(1, 0);
    m.io.screen.clear();
    m.io.screen.set_pages(0, 0);
    run("c\r");
    // The notice answers a typed line; colour display: on page 1, the listing unchanged
    // below it on page 0.
    const Look& notice = looks.at(1);
    int notice_page = monochrome ? 0 : 1;
    EXPECT_EQ(notice.visible_page, notice_page);
    const auto& shown = monochrome ? notice.page0 : notice.page1;
    EXPECT_EQ(shown[5], std::string(26, ' ') + "File Finder Control Program");
    EXPECT_EQ(shown[8], std::string(9, ' ') +
                            "Directory too large  for  screen!  Use  insert  key (while in");
    EXPECT_EQ(shown[11], std::string(9, ' ') + "current screen)");
    EXPECT_EQ(shown[15], std::string(25, ' ') + "To Continue press the 'CR' key");
    EXPECT_EQ(shown[17], std::string(26, ' ') + "File Finder Control Program");
    if (!monochrome) {
      EXPECT_EQ(notice.page0[1], grid_row(5, 8)) << "the listing stays on page 0";
    }
    // After the notice: 23 entry rows, the last 22 on rows 1 to 22; the first row
    // (F001 to F004) cannot be reached.
    const Look& l = looks.at(2);
    EXPECT_EQ(l.visible_page, 0);
    for (int r = 1; r <= 22; ++r)
      EXPECT_EQ(l.page0[r], grid_row(4 * r + 1, std::min(4 * r + 4, 89))) << r;
    EXPECT_EQ(l.page0[23], "");
    EXPECT_EQ(l.page0[24], "");
    EXPECT_EQ(l.page0[25], "c:\\");
    EXPECT_EQ(at(l), std::pair(2, 1));
    std::filesystem::remove_all(m.dir);
    std::filesystem::create_directories(m.dir);
  }
}

TEST_F(FileFinder, UpAndDownReachTheTopAndBottomRowsOfAFullScreen) {
  for (int n = 1; n <= 88; ++n) file(name_of(n));
  // Rows 23 and 24 of a listing are always blank; two cells planted there (once the
  // listing is up) show how Down leaves row 24.
  before_key = [&](int index) {
    if (index != 2) return;
    m.io.screen.locate(23, 19);
    m.io.screen.write("PLANT   .A");
    m.io.screen.locate(24, 19);
    m.io.screen.write("PLANT   .B");
  };
  std::string keys = "c\r<R><U><U>";
  for (int i = 0; i < 23; ++i) keys += "<D>";
  keys += "<D>";
  run(keys);
  EXPECT_EQ(at(looks.at(3)), std::pair(2, 19));
  EXPECT_EQ(at(looks.at(4)), std::pair(1, 19)) << "row 1 holds entries now";
  EXPECT_EQ(at(looks.at(5)), std::pair(1, 19)) << "up from row 1 stays there";
  EXPECT_EQ(at(looks.at(27)), std::pair(23, 19));
  EXPECT_EQ(at(looks.at(28)), std::pair(24, 19));
  EXPECT_EQ(at(looks.at(29)), std::pair(2, 19)) << "down from 24 wraps to row 2";
}

TEST_F(FileFinder, ADescentPastTheTenthLevelIsASubscriptError) {
  std::string path;
  for (int level = 1; level <= 11; ++level) {
    path += "D" + std::to_string(level) + "/";
    folder(path);
  }
  std::string keys = "c\r";  // D1 is the first cell at the root
  for (int level = 1; level <= 10; ++level) keys += "<R><R>\r";
  try {
    run(keys);
    ADD_FAILURE() << "no error";
  } catch (const BasicError& e) {
    EXPECT_EQ(e.number, 9);
  }
  EXPECT_EQ(looks.back().page0[25], "c:\\D1\\D2\\D3\\D4\\D5\\D6\\D7\\D8\\D9\\D10\\");
  EXPECT_EQ(c.st.active_trap, &general_error_trap);
}

}  // namespace
}  // namespace stelvan
