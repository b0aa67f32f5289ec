// The line printer's page model.
#include "printers/page_model.h"

#include <algorithm>

#include "platform/codepage.h"

namespace stelvan {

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

void PageModel::feed(std::string_view bytes) {
  for (char ch : bytes) {
    const auto byte = static_cast<uint8_t>(ch);
    switch (byte) {
      case '\r':
        column_ = 0;
        break;
      case '\n':
        // With 66 lines a page, the feed that takes line_ from 65 to 66 ends the page.
        if (++line_ >= page_length_) {
          finish_page();
          line_ = 0;
        }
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
        // Columns 0 to 7 go to 8, and column 8 goes to 16.
        column_ = (column_ / 8 + 1) * 8;
        break;
      default:
        if (byte < 32 || byte == 127) break;
        if (byte != ' ') {
          auto& lines = page_.lines;
          // Storage grows only when a glyph lands; one struck over another replaces it.
          if (lines.size() <= static_cast<size_t>(line_)) lines.resize(line_ + 1);
          std::string& text = lines[line_];
          if (text.size() <= column_) text.resize(column_ + 1, ' ');
          text[column_] = ch;
          page_printed_ = printed_ = true;
        }
        ++column_;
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

std::vector<PrintedPage> PageModel::take_finished() {
  std::vector<PrintedPage> out;
  out.swap(finished_);
  return out;
}

std::string page_text(const PrintedPage& page) {
  size_t last = page.lines.size();
  while (last > 0 && page.lines[last - 1].find_first_not_of(' ') == std::string::npos) --last;
  std::string text;
  for (size_t i = 0; i < last; ++i) {
    const std::string& line = page.lines[i];
    size_t end = line.find_last_not_of(' ');
    // A blank line within the page still gets its LF, so the lines below keep their places.
    if (end != std::string::npos)
      text += cp437_text_to_utf8(std::string_view(line).substr(0, end + 1));
    text += '\n';
  }
  return text;
}

}  // namespace stelvan
