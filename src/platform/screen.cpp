// Text display pages with teletype output and the 24-row scrolling rule.
#include "platform/screen.h"

#include <algorithm>

namespace stelvan {

namespace {
// Keeps the pages' cells and cursors in memory and counts visible changes for renderers. Writing,
// clearing and line ends act on the active page, and they move the count only when that page is
// also the visible one. write() leaves the cursor one past the last column after a full row; the
// next character then calls line_end(), which may scroll.
int clamp_page(int p) {
  return std::clamp(p, 0, Screen::kPages - 1);
}
}  // namespace

void Screen::set_pages(int active, int visible) {
  active_ = clamp_page(active);
  int v = clamp_page(visible);
  if (v != visible_) {
    visible_ = v;
    ++changes_;
  }
}

void Screen::locate(int row, int col) {
  cursor_[active_].row = std::clamp(row, 1, kRows);
  cursor_[active_].col = std::clamp(col, 1, kCols);
  touched(active_);
}

int Screen::cursor_col() const {
  return cursor_col_of(active_);
}

// A pending wrap is stored as column 81 and reported as 80.
int Screen::cursor_col_of(int page) const {
  return std::min(cursor_[page].col, kCols);
}

void Screen::set_colors(int foreground, int background, int border) {
  foreground_ = foreground & 15;
  // Three bits only: background 12 becomes 4, and the attribute's top bit stays clear.
  background_ = background & 7;
  if ((border & 15) != border_) ++changes_;
  border_ = border & 15;
}

void Screen::clear() {
  // Background 1 with foreground 14 gives attribute 0x1E.
  Cell blank{' ', static_cast<uint8_t>((background_ << 4) | foreground_)};
  pages_[active_].fill(blank);
  cursor_[active_] = Cursor{};
  touched(active_);
}

// The ranges overlap, but copying forward to a lower address reads each row before it is
// overwritten.
void Screen::scroll_up(int page) {
  Page& p = pages_[page];
  // Rows 1-24 move up by one; row 24 becomes blank; row 25 stays.
  std::copy(p.begin() + kCols, p.begin() + 24 * kCols, p.begin());
  Cell blank{' ', static_cast<uint8_t>((background_ << 4) | foreground_)};
  std::fill(p.begin() + 23 * kCols, p.begin() + 24 * kCols, blank);
}

void Screen::line_end() {
  Cursor& c = cursor_[active_];
  c.col = 1;
  if (c.row >= 24) {
    scroll_up(active_);
    c.row = 24;
  } else {
    ++c.row;
  }
  touched(active_);
}

void Screen::write(std::string_view bytes) {
  // These references stay valid across line_end(), which changes the same page and cursor in
  // place.
  Page& p = pages_[active_];
  Cursor& c = cursor_[active_];
  uint8_t attr = static_cast<uint8_t>((background_ << 4) | foreground_);
  for (char ch : bytes) {
    // Wrapping before the write, not after it, lets a character in column 80 of row 24 stand
    // without scrolling until another follows.
    if (c.col > kCols) line_end();
    Cell& cell = p[(c.row - 1) * kCols + (c.col - 1)];
    cell.ch = static_cast<uint8_t>(ch);
    cell.attr = attr;
    ++c.col;
  }
  if (!bytes.empty()) touched(active_);
}

uint8_t Screen::char_at(int page, int row, int col) const {
  return pages_[clamp_page(page)]
               [(std::clamp(row, 1, kRows) - 1) * kCols + std::clamp(col, 1, kCols) - 1]
                   .ch;
}

uint8_t Screen::attr_at(int page, int row, int col) const {
  return pages_[clamp_page(page)]
               [(std::clamp(row, 1, kRows) - 1) * kCols + std::clamp(col, 1, kCols) - 1]
                   .attr;
}

std::string Screen::row_text(int page, int row) const {
  std::string out(kCols, ' ');
  const Page& p = pages_[clamp_page(page)];
  int base = (std::clamp(row, 1, kRows) - 1) * kCols;
  for (int i = 0; i < kCols; ++i) out[i] = static_cast<char>(p[base + i].ch);
  return out;
}

}  // namespace stelvan
