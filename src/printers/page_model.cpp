// The line printer's page model.
#include "printers/page_model.h"

#include <algorithm>

#include "platform/codepage.h"
#include "platform/control_bytes.h"

namespace stelvan {

namespace {
constexpr int kLinesReserved = 256;
}  // namespace

// Bytes build up one page in hand, which moves to the finished list when a form feed, a full page
// or end() closes it; take_finished() then drains that list. The print position is kept between
// feed() calls, so a listing may be split at any byte. A page length below 1 counts as 1.
PageModel::PageModel(int page_length) : page_length_(std::max(page_length, 1)) {}

// Leaves line_ and column_ to the caller: a line feed past the last line keeps the column, a form
// feed clears it.
void PageModel::finish_page() {
  finished_.push_back(std::move(page_));
  page_ = PrintedPage{};
  page_printed_ = false;
  ++pages_;
}

void PageModel::line_feed() {
  if (++line_ >= page_length_) {
    finish_page();
    line_ = 0;
  }
}

// Prints bytes that are neither control codes nor 127 at the carriage: on the text that
// is there, a blank leaves what is there; beyond it the bytes are taken as they are,
// the trailing blanks left out (a line ends at its last glyph).
void PageModel::print_run(std::string_view run) {
  size_t last = run.find_last_not_of(' ');
  if (last != std::string_view::npos) {
    auto& lines = page_.lines;
    // Room for the page's lines at its first one, so that they are not moved as it grows
    // (up to a long page's: a longer one grows on from there).
    if (lines.capacity() == 0) lines.reserve(std::min(page_length_, kLinesReserved));
    while (lines.size() <= static_cast<size_t>(line_)) {
      if (spare_lines_.empty()) {
        lines.emplace_back();
      } else {
        lines.push_back(std::move(spare_lines_.back()));
        spare_lines_.pop_back();
      }
    }
    std::string& text = lines[line_];
    const size_t n = last + 1;
    const size_t old = text.size();
    if (old <= column_) {
      // Beyond the text (the usual case): blanks up to the carriage, then the bytes.
      if (old < column_) text.append(column_ - old, ' ');
      text.append(run.substr(0, n));
    } else {
      if (old < column_ + n) text.resize(column_ + n, ' ');
      const size_t covered = std::min(old - column_, n);
      for (size_t i = 0; i < covered; ++i)
        if (run[i] != ' ') text[column_ + i] = run[i];
      run.copy(text.data() + column_ + covered, n - covered, covered);
    }
    page_printed_ = printed_ = true;
    last_printed_ = {pages_ + 1, line_};
  }
  column_ += run.size();
}

void PageModel::feed(std::string_view bytes) {
  size_t at = 0;
  while (at < bytes.size()) {
    size_t special = find_control_byte(bytes, at, '\x7f');
    if (special > at) print_run(bytes.substr(at, special - at));
    if (special == bytes.size()) break;
    at = special + 1;
    switch (bytes[special]) {
      case '\r':
        column_ = 0;
        // The line feed of a CR LF line end at once, without a search.
        if (at < bytes.size() && bytes[at] == '\n') {
          ++at;
          line_feed();
        }
        break;
      case '\n':
        line_feed();
        break;
      case '\f':
        // The first form feed feeds out the sheet on which the paper was set.
        if (!form_fed_ && !printed_)
          page_ = PrintedPage{};
        else
          finish_page();
        form_fed_ = true;
        line_ = 0;
        column_ = 0;
        break;
      case '\t':
        column_ = (column_ / 8 + 1) * 8;
        break;
      default:  // other control codes and 127 print nothing
        break;
    }
  }
}

void PageModel::end() {
  if (page_printed_ || pages_ == 0) finish_page();
  page_ = PrintedPage{};
  line_ = 0;
  column_ = 0;
}

void PageModel::reuse(std::vector<PrintedPage>& pages) {
  // Enough for the pages of one large write (a quarter of a MiB of listing).
  const size_t most = 64 * static_cast<size_t>(page_length_);
  for (PrintedPage& page : pages) {
    for (std::string& line : page.lines) {
      if (spare_lines_.size() >= most) return;
      line.clear();
      spare_lines_.push_back(std::move(line));
    }
  }
}

std::vector<PrintedPage> PageModel::take_finished() {
  std::vector<PrintedPage> out;
  out.swap(finished_);
  return out;
}

std::string page_text(const PrintedPage& page) {
  std::string text;
  append_page_text(page, text);
  return text;
}

void append_page_text(const PrintedPage& page, std::string& out) {
  size_t last = page.lines.size();
  while (last > 0 && page.lines[last - 1].find_first_not_of(' ') == std::string::npos) --last;
  for (size_t i = 0; i < last; ++i) {
    const std::string& line = page.lines[i];
    size_t end = line.find_last_not_of(' ');
    if (end != std::string::npos)
      append_cp437_as_utf8(std::string_view(line).substr(0, end + 1), out);
    out += '\n';
  }
}

}  // namespace stelvan
