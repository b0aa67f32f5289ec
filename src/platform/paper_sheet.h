// The sheets a rendered printer prints on: the paper names the host's paper library
// knows (a4, letter, legal, ...), the host's own paper, the fanfold page, and where a
// listing page sits on a sheet.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace stelvan {

struct PaperSetup;

// A sheet of paper; the fanfold page ("continuous") has no size of its own, it is as
// long as the listing's page.
struct Sheet {
  std::string name = "continuous";
  double width = 0;  // points
  double height = 0;
  bool continuous() const { return width <= 0; }
};

// The sheet of a paper name in any case ("A4", "letter", "continuous"); false when the
// paper library does not know the name.
bool find_sheet(std::string_view name, Sheet& sheet);
// The host's paper, as the paper library answers it: PAPERSIZE, then the papersize
// file (PAPERCONF, else /etc/papersize), then the library's default.
Sheet system_sheet();
// The paper names the library knows, separated by ", ", for messages.
std::string known_sheet_names();

// Where the listing page (page_width columns at 10, 12 or 17.1 characters per inch,
// page_length lines at lines_per_inch) sits on a sheet: from the top left within
// margins of a quarter inch, scaled down as a whole only where it would not fit. On the
// fanfold page the sheet is 8.5 inches wide and the listing page's height.
struct SheetLayout {
  double sheet_width = 0;  // points
  double sheet_height = 0;
  double left = 0;  // the first column's left edge
  double top = 0;   // the first line's top
  double scale = 1;
  double char_pitch = 0;  // points per column before scaling
  double line_pitch = 0;  // points per line before scaling
  size_t columns = 0;     // columns that fit on the sheet from the first one
};
SheetLayout sheet_layout(const PaperSetup& paper, const Sheet& sheet);

}  // namespace stelvan
