// The listing page's place on a sheet of the PDF printer.
#include "printers/sheet_layout.h"

#include <algorithm>

namespace stelvan {

namespace {

constexpr double kPointsPerInch = 72.0;
constexpr double kMargin = 0.25 * kPointsPerInch;
constexpr double kFanfoldWidth = 8.5 * kPointsPerInch;

// Characters per inch for a line of `columns` characters within 8 inches: 10 up to 80
// columns, 12 up to 96, 17.1 up to 137, just enough beyond that.
double characters_per_inch(int columns) {
  if (columns <= 80) return 10;
  if (columns <= 96) return 12;
  if (columns <= 137) return 17.1;
  return columns / 8.0;
}

}  // namespace

SheetLayout sheet_layout(const PaperSetup& paper, const Sheet& sheet) {
  SheetLayout l;
  const int columns = std::max(paper.page_width, 1);
  const int lines = std::max(paper.page_length, 1);
  l.char_pitch = kPointsPerInch / characters_per_inch(columns);
  l.line_pitch = kPointsPerInch / std::max(paper.lines_per_inch, 1);
  const double page_width = columns * l.char_pitch;
  const double page_height = lines * l.line_pitch;
  l.left = kMargin;
  if (sheet.continuous()) {
    // The fanfold page: lines from its top edge, the columns within its 8.5 inches.
    l.sheet_width = kFanfoldWidth;
    l.sheet_height = page_height;
  } else {
    l.sheet_width = sheet.width;
    l.sheet_height = sheet.height;
    l.top = kMargin;
    l.scale = std::min({1.0, (sheet.width - 2 * kMargin) / page_width,
                        (sheet.height - 2 * kMargin) / page_height});
  }
  l.columns = static_cast<size_t>((l.sheet_width - l.left) / (l.char_pitch * l.scale) + 1e-9);
  return l;
}

}  // namespace stelvan
