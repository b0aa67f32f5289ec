// The pages of a plain line printer fed a listing's bytes: carriage, line feed, form
// feed and fanfold page length, as the text and PDF printers render them.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace stelvan {

// One printed page: its lines, each the code page 437 bytes printed in its columns
// (blank where nothing was printed); lines after the last one printed on are left out.
struct PrintedPage {
  std::vector<std::string> lines;
};

class PageModel {
 public:
  explicit PageModel(int page_length);
  // CR returns the carriage, LF moves one line down, FF starts a new page, TAB moves to
  // the next column 8k+1; other bytes below 32 and 127 print nothing; every other byte
  // prints at the carriage (a blank leaves what is there) and moves it one column. A
  // page also ends after page_length lines. The form feed that opens a listing makes
  // no page when nothing was printed before it.
  void feed(std::string_view bytes);
  // The end of the document: the page in hand is kept when something is printed on it,
  // or when it would otherwise have no page at all.
  void end();
  // The pages finished since the last call, in order.
  std::vector<PrintedPage> take_finished();
  // Gives the model the storage of pages taken and done with, for the lines of the
  // pages to come (a long document then needs no new storage for each line).
  void reuse(std::vector<PrintedPage>& pages);
  // Pages finished in all.
  int pages() const { return pages_; }
  // Where the last glyph so far was printed: its page (from 1, the page in hand
  // counted) and line (from 0); page 0 before any.
  struct Place {
    int page = 0;
    int line = 0;
  };
  Place last_printed() const { return last_printed_; }

 private:
  void finish_page();
  void line_feed();  // one line down, onto a new page after the last line
  void print_run(std::string_view run);

  int page_length_;
  PrintedPage page_;
  bool page_printed_ = false;  // a glyph other than the blank is on the page in hand
  bool printed_ = false;       // ... on any page so far
  bool form_fed_ = false;
  int line_ = 0;
  size_t column_ = 0;
  std::vector<PrintedPage> finished_;
  std::vector<std::string> spare_lines_;  // emptied lines given back by reuse
  int pages_ = 0;
  Place last_printed_;
};

// A page as UTF-8 text: each line with its trailing blanks cut and ended by LF, the
// empty lines at the end of the page left out.
std::string page_text(const PrintedPage& page);
// The same, appended to out.
void append_page_text(const PrintedPage& page, std::string& out);

}  // namespace stelvan
