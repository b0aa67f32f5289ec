// Text display: four pages of 25 x 80 cells (code page 437 byte + colour attribute),
// an active (written) and a visible (shown) page, a cursor per page, and read-back.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace stelvan {

struct Cell {
  uint8_t ch = ' ';
  uint8_t attr = 0x07;  // low nibble foreground, high nibble background
};

class Screen {
 public:
  static constexpr int kRows = 25;
  static constexpr int kCols = 80;
  static constexpr int kPages = 4;
  using Page = std::array<Cell, kRows * kCols>;

  void set_pages(int active, int visible);
  int active_page() const { return active_; }
  int visible_page() const { return visible_; }

  // Cursor of the active page; rows and columns count from 1.
  void locate(int row, int col);
  int cursor_row() const { return cursor_[active_].row; }
  int cursor_col() const;
  int cursor_row_of(int page) const { return cursor_[page].row; }
  int cursor_col_of(int page) const;
  // True after a character was written in column 80: the next one starts a new row.
  bool wrap_pending() const { return cursor_[active_].col > kCols; }

  void set_colors(int foreground, int background, int border);
  int foreground() const { return foreground_; }
  int background() const { return background_; }
  int border() const { return border_; }

  // Clears the active page in the current colours; its cursor goes to (1, 1).
  void clear();
  // Writes bytes at the cursor of the active page; past column 80 the text wraps.
  void write(std::string_view bytes);
  // A line end: column 1 of the next row; on row 24 or 25 rows 1-24 scroll up and
  // the cursor stays on row 24. Row 25 never scrolls.
  void line_end();

  uint8_t char_at(int page, int row, int col) const;
  uint8_t attr_at(int page, int row, int col) const;
  // The 80 characters of one row of a page.
  std::string row_text(int page, int row) const;
  const Page& page_cells(int page) const { return pages_[page]; }

  // Bumped whenever something that can be seen changes (visible page, its cells,
  // its cursor, the border); renderers redraw when it moves.
  uint64_t change_count() const { return changes_; }

 private:
  struct Cursor {
    int row = 1;
    int col = 1;  // 81 means "wrap pending": the next character starts a new row
  };
  void touched(int page) {
    if (page == visible_) ++changes_;
  }
  void scroll_up(int page);

  std::array<Page, kPages> pages_{};
  std::array<Cursor, kPages> cursor_{};
  int active_ = 0;
  int visible_ = 0;
  int foreground_ = 7;
  int background_ = 0;
  int border_ = 0;
  uint64_t changes_ = 1;
};

}  // namespace stelvan
