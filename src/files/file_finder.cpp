// The file finder. The directory grid is written to the screen once per listing and
// navigation reads the cell under the highlight back from the screen: the screen is the
// only store of the entries.
#include "files/file_finder.h"

#include <array>
#include <vector>

#include "platform/drives.h"
#include "runtime/console.h"
#include "runtime/events.h"
#include "runtime/line_input.h"
#include "runtime/traps.h"
#include "shell/error_report.h"
#include "text/text_ops.h"

namespace stelvan {

namespace {

constexpr int kCellWidth = 18;       // columns of one grid cell
constexpr int kCellTextLength = 17;  // characters read back for one cell
constexpr int kLastCellColumn = 55;
constexpr int kPathRowLength = 79;  // the search path row, path and blanks
const char* const kDotEntry = "        .   <DIR>";

// Where the finder goes next.
enum class Step { drive_prompt, list, navigate, mask_entry, confirm };

struct Finder {
  std::array<std::string, 11> path_stack{};  // 0: the drive root, k + 1: a folder of k
  int level = 0;
  std::string search_path;
};

// path_stack[index]; an index past the last level is error 9.
std::string& stack_entry(Finder& f, int index) {
  if (index < 0 || index >= static_cast<int>(f.path_stack.size()))
    raise_error(kSubscriptOutOfRange);
  return f.path_stack[index];
}

std::string pad_to(std::string s, size_t width) {
  s.resize(width, ' ');
  return s;
}

// One 18-column cell: the name before the first ".", the "." and the extension, and
// "<DIR> " for a folder. The dot entries have no name and no extension, so "." and
// ".." give the same cell.
std::string cell_of(const DirEntry& e) {
  const std::string& name = e.dos_name;
  size_t first_dot = name.find('.');
  std::string cell = pad_to(name.substr(0, first_dot), 8);
  if (first_dot == std::string::npos) {
    cell += blanks(4);
  } else {
    cell += "." + pad_to(name.substr(name.rfind('.') + 1), 3);
  }
  cell += e.directory ? "<DIR> " : blanks(6);
  return cell;
}

void set_text_colors(Ctx& c, int foreground, int background) {
  set_colors(c, foreground, background, c.io.screen.border());
}

void write_cell(Ctx& c, int row, int col, const std::string& text, bool highlighted) {
  locate(c, row, col);
  if (highlighted) set_text_colors(c, 0, 7);
  print(c, text);
  set_text_colors(c, 7, 0);
}

// Drive prompt (after the start help screen). False when no drive was given.
bool drive_prompt(Ctx& c, Finder& f) {
  f = Finder{};
  set_text_colors(c, 15, 0);
  select_pages(c, 0, 0);
  cls(c);
  show_finder_help(c, 1, 1);
  print_at(c, 23, 20, "Enter Base Drive Letter  a-z ? ");
  KeyPress key = wait_key(c);
  if (key.ch == 13 || key.ch == 0) return false;
  f.path_stack[0] = std::string(1, static_cast<char>(key.ch)) + ":\\";
  f.search_path = f.path_stack[0];
  return true;
}

// Lists the search path; a listing that scrolled row 1 out of blank is too large for
// the screen and gets the notice. False when the listing trap left the listing.
bool list_and_check(Ctx& c, const Finder& f) {
  if (!list_directory(c, f.search_path)) return false;
  if (screen_text(c, 1, 1, 42) == blanks(42)) return true;
  show_finder_help(c, 2, 5);
  // A single-page display had the notice drawn over the listing.
  return c.st.monochrome_display == 0 || list_directory(c, f.search_path);
}

// After a listing the trap left: a drive or path that is not valid goes back to the
// drive prompt, a mask that matches nothing to the mask entry.
Step after_listing_error(const Ctx& c) {
  return c.st.trapped_error == static_cast<float>(kFileNotFound) ? Step::mask_entry
                                                                 : Step::drive_prompt;
}

// Up one level; at the root the finder starts again.
Step go_up(Finder& f) {
  f.level -= 1;
  if (f.level < 0) return Step::drive_prompt;
  f.search_path = f.path_stack[f.level];
  return Step::list;
}

// The folder the listing on the screen shows: the search path up to its last "\", so
// that a mask with a folder part (SUB\*.BAS) leads to the entries of that folder.
std::string listed_folder(const Finder& f) {
  return f.search_path.substr(0, f.search_path.rfind('\\') + 1);
}

// Enter on a cell: up for a dot entry, down into a folder, or a file to confirm.
Step select_cell(Finder& f, const std::string& cell_text) {
  if (cell_text == kDotEntry) return go_up(f);
  std::string name = remove_all(cell_text, " ");
  const std::string folder = listed_folder(f);
  if (last_chars(cell_text, 5) == "<DIR>") {
    name = strip_trailing(upper_case(name), "<DIR>");
    stack_entry(f, f.level + 1) = folder + name + "\\";
    f.level += 1;
    f.search_path = f.path_stack[f.level];  // a mask is not carried down
    return Step::list;
  }
  stack_entry(f, f.level + 1) = folder + name;
  f.level += 1;
  return Step::confirm;
}

// The highlight over the grid, moved by the cursor keys, until a key leaves the listing.
Step navigate(Ctx& c, Finder& f) {
  int row = 2;
  int col = 1;
  for (;;) {
    if (col < 1) col = kLastCellColumn;
    if (row < 1) row = 1;
    if (row > 24) row = 2;
    if (col > kLastCellColumn) col = 1;
    std::string cell_text = screen_text(c, row, col, kCellTextLength);
    // An empty cell sends the highlight to the first one (which is never empty in a
    // listing; should it be, the highlight stays there rather than looking for ever).
    if (cell_text == blanks(kCellTextLength) && !(row == 2 && col == 1)) {
      row = 2;
      col = 1;
      continue;
    }
    write_cell(c, row, col, cell_text, true);
    const int cell_row = row;
    const int cell_col = col;
    bool moved = false;
    while (!moved) {
      c.st.checkpoint_number = 670;
      KeyPress key = wait_key(c);
      if (key.ch == 13) return select_cell(f, cell_text);
      if (key.ch != 0) continue;
      switch (key.scan) {
        case kScanUp:
          row -= 1;
          moved = true;
          break;
        case kScanDown:
          row += 1;
          moved = true;
          break;
        case kScanLeft:
          col -= kCellWidth;
          moved = true;
          break;
        case kScanRight:
          col += kCellWidth;
          moved = true;
          break;
        case kScanEnd:
          return go_up(f);
        case kScanInsert:
          return Step::mask_entry;
        default:
          break;
      }
    }
    // The cell the highlight leaves, in normal colours again.
    write_cell(c, cell_row, cell_col, cell_text, false);
  }
}

// The search mask screen; ends with the new search path when it is accepted.
void mask_entry(Ctx& c, Finder& f) {
  for (;;) {
    cls(c);
    print_at(c, 10, 1, "current search path is  " + f.search_path);
    print_line(c);
    print_line(c, "enter a DOS path or file.ext mask");
    std::string mask = input_line(c, "a 'cr' is no search mask  ");
    print_line(c);
    print_line(c, " new search path is  " + f.path_stack[f.level] + mask);
    print_line(c);
    std::string answer = input_line(c, "is this ok ? y/n  ");
    if (upper_case(answer) == "Y") {
      f.search_path = f.path_stack[f.level] + mask;
      return;
    }
  }
}

// Asks whether the chosen file is the right one: true with "Y", false with "N".
bool confirm(Ctx& c, const Finder& f) {
  cls(c);
  print_at(c, 12, 1, upper_case(f.path_stack[f.level]));
  for (;;) {
    std::string answer = upper_case(input_line(c, "is this correct ? y/n "));
    if (answer == "N") {
      cls(c);
      return false;
    }
    if (answer == "Y") return true;
  }
}

}  // namespace

std::string file_finder(Ctx& c) {
  KeyScreen screen(c, "the file finder");
  Finder f;
  Step step = Step::drive_prompt;
  for (;;) {
    switch (step) {
      case Step::drive_prompt:
        if (!drive_prompt(c, f)) return "";
        step = Step::list;
        break;
      case Step::list:
        step = list_and_check(c, f) ? Step::navigate : after_listing_error(c);
        break;
      case Step::navigate:
        step = navigate(c, f);
        break;
      case Step::mask_entry:
        mask_entry(c, f);
        step = Step::list;
        break;
      case Step::confirm:
        if (confirm(c, f)) {
          std::string chosen = upper_case(f.path_stack[f.level]);
          f.path_stack = {};
          set_text_colors(c, 15, 0);
          return chosen;
        }
        step = Step::drive_prompt;
        break;
    }
  }
}

bool list_directory(Ctx& c, const std::string& search_path) {
  set_text_colors(c, 7, 0);
  cls(c);
  c.st.search_path = search_path;  // for the listing trap's messages
  install_trap(c, finder_listing_error);
  bool listed = run_step(c, [&] {
    std::vector<DirEntry> entries;
    check(c.io.drives.search(search_path, entries));
    locate(c, 2, 1);
    for (size_t i = 0; i < entries.size(); ++i) {
      if (i > 0 && i % 4 == 0) print_line(c);
      print(c, cell_of(entries[i]));
    }
    // The row after the last entry row stays blank; this second line end is what
    // makes a listing of more than 21 rows scroll row 1 out of blank.
    print_line(c);
    print_line(c);
  });
  if (!listed) return false;
  install_trap(c, general_error_trap);
  // A path longer than the row shows its end (the place the user has walked to).
  std::string shown = last_chars(search_path, kPathRowLength);
  locate(c, 25, 1);
  print(c, shown + blanks(kPathRowLength - static_cast<long>(shown.size())));
  locate(c, 1, 1);
  return true;
}

void show_finder_help(Ctx& c, int variant, int top_row) {
  auto at = [&](int offset, int col, const char* text) {
    print_at(c, top_row + offset, col, text);
  };
  if (variant == 1) {
    cls(c);
    at(0, 27, "File Finder Control Program");
    at(2, 17, "Enter a valid  (Ready and Online) drive letter.");
    at(8, 10, "Use the arrow  keys to move around the next screens to select");
    at(9, 10, "a path (or paths). One at a time.  If  a path is selected you");
    at(10, 10, "will get another screen showing that path listing  and when a");
    at(11, 10, "file is selected  you  will be asked to verify that it is the");
    at(12, 10, "correct file");
    at(14, 18, "The 'End' key will back up one path at a time");
    at(16, 27, "File Finder Control Program");
    return;
  }
  if (variant != 2) return;
  int page = c.st.monochrome_display == 0 ? 1 : 0;
  select_pages(c, page, 0);
  cls(c);
  at(0, 27, "File Finder Control Program");
  at(3, 10, "Directory too large  for  screen!  Use  insert  key (while in");
  at(4, 10, "directory screen) to set a DOS search mask and re-display the");
  at(5, 10, "directory screen (That is if the  file you want is not on the");
  at(6, 10, "current screen)");
  at(10, 26, "To Continue press the 'CR' key");
  at(12, 27, "File Finder Control Program");
  select_pages(c, page, page);
  input_line(c, " ", false);
  select_pages(c, 0, 0);
}

TrapVerdict finder_listing_error(Ctx& c, const BasicError& e) {
  c.st.trapped_error = static_cast<float>(e.number);
  const std::string& path = c.st.search_path;
  if (e.number == kDiskNotReady || e.number == kPathNotFound) {
    locate(c, 5, 1);
    print_line(c, path + "  not a valid disk or path or both ");
    print_line(c);
    print_line(c, " enter 'cr' to enter a correct drive or path ");
  } else if (e.number == kFileNotFound) {
    locate(c, 5, 1);
    print_line(c, path + "  mask not valid   no files found ");
    print_line(c);
    print_line(c, " enter 'cr' to renter a new  mask  ");
  }
  const ReportAnswer answer = error_report(c, c.st.trapped_error);
  if (answer == ReportAnswer::quit || answer == ReportAnswer::stop) {
    print_line(c, " program Problem ");
    throw ProgramEnd{kStatusFailed};
  }
  if (e.number == kDiskNotReady || e.number == kPathNotFound) {
    c.st.checkpoint_number = 8000;
    install_trap(c, general_error_trap);
    return TrapVerdict::leave;
  }
  if (e.number == kFileNotFound) {
    c.st.checkpoint_number = 8010;
    install_trap(c, general_error_trap);
    return TrapVerdict::leave;
  }
  // Any other error: the listing is read and written again, this trap still in force.
  return TrapVerdict::retry;
}

}  // namespace stelvan
