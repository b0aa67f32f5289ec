// Where the listing page sits on a sheet of the PDF printer: the character and line
// pitches, the quarter-inch margins and the scale that makes the page fit.
#pragma once
#include <cstddef>

#include "platform/paper_setup.h"
#include "platform/paper_sheet.h"

namespace stelvan {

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
