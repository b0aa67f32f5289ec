// The listing engine's line work: preparing, printing and wrapping listing lines, page
// headers and banners. A line costs time in proportion to its length, and a line given
// in pieces takes memory in proportion to the page width only.
#include "listing/listing_pages.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>

#include "listing/line_preparation.h"
#include "output/listing_channel.h"
#include "output/page_eject.h"
#include "runtime/traps.h"
#include "text/text_ops.h"

namespace stelvan {

namespace {

constexpr std::string_view kWordDelimiters = ":;,. +-><\"";
constexpr std::string_view kBlanks =
    "                                                                ";
// A word shorter than this at the cut is carried into the piece.
constexpr size_t kCarriedWord = 15;
// The count of a line's pieces stops growing here (a source that never ends a line);
// page_advance treats every count of a page or more alike.
constexpr int kMostPieces = 1 << 30;

// The word delimiters as a table of the 256 codes, looked up for every byte at a cut.
constexpr std::array<bool, 256> kIsDelimiter = [] {
  std::array<bool, 256> table{};
  for (char ch : kWordDelimiters) table[static_cast<uint8_t>(ch)] = true;
  return table;
}();

bool is_delimiter(char ch) {
  return kIsDelimiter[static_cast<uint8_t>(ch)];
}

// The date and time that end a banner's text line. A listing writes a banner on every
// page, so the text is made again only when the clock shows another second than for
// the last banner.
const std::string& banner_stamp(Ctx& c) {
  RunState& s = c.st;
  ClockReading now = c.io.clock->now();
  int64_t shown_second = (now.hour * 60 + now.minute) * 60 + now.second + (now.hundredths >= 50);
  int64_t key = ((int64_t{now.year} * 16 + now.month) * 32 + now.day) * 86401 + shown_second;
  if (key != s.speed.banner_stamp_key || s.speed.banner_stamp.empty()) {
    s.speed.banner_stamp = date_text(now) + " " + time_text(now);
    s.speed.banner_stamp_key = key;
  }
  return s.speed.banner_stamp;
}

}  // namespace

bool main_file_is_bat(const RunState& s) {
  // The extension in upper case is ".BAT" (no other letter has B, A or T as capital).
  const std::string& ext = s.source_extension;
  return ext.size() == 4 && ext[0] == '.' && (ext[1] | 0x20) == 'b' && (ext[2] | 0x20) == 'a' &&
         (ext[3] | 0x20) == 't';
}

std::string prepare_line(Ctx& c, std::string text) {
  LinePreparer preparer(c.st.page_eject_code, main_file_is_bat(c.st));
  std::string& out = c.st.speed.line_buffer;
  std::string_view prepared = preparer.prepare(text, true, out);
  if (prepared.data() != text.data()) text.assign(prepared);
  return text;
}

void print_listing_line(Ctx& c) {
  print_text(c, c.st.current_line, c.st.page_width);
  count_listing_line(c);
}

void count_listing_line(Ctx& c) {
  RunState& s = c.st;
  int left = page_advance(c, 1);
  if (left == s.printable_lines) {
    // The title " Line Count " + STR$(lines) + " ", made in place: every page has one.
    char title[32] = " Line Count ";
    const int64_t lines = s.lines_read[s.include_level];
    char* end = title + 12;
    *end++ = lines < 0 ? '-' : ' ';
    end = std::to_chars(end, title + sizeof title - 1, lines < 0 ? -lines : lines).ptr;
    *end++ = ' ';
    print_banner(c, {title, static_cast<size_t>(end - title)}, s.source_stack[s.include_level], 197,
                 s.page_width, false);
  }
}

void print_text(Ctx& c, std::string_view text, int width) {
  TextPrinter(c, width).finish(text);
}

TextPrinter::TextPrinter(Ctx& c, int width)
    : c_(c), width_(width), fits_(width < 0 ? 0 : static_cast<size_t>(width)) {}

void TextPrinter::put(std::string_view text) {
  if (!wrapping_) {
    if (held_.size() + text.size() <= fits_) {
      held_.append(text);
      return;
    }
    start_wrapping();
  }
  print_wrapped(text, false);
}

void TextPrinter::put_blanks(size_t n) {
  for (; n > kBlanks.size(); n -= kBlanks.size()) put(kBlanks);
  put(kBlanks.substr(0, n));
}

void TextPrinter::finish(std::string_view text) {
  RunState& s = c_.st;
  if (!wrapping_) {
    if (held_.size() + text.size() <= fits_) {
      if (held_.empty()) {
        listing_write_line(c_, text);
      } else {
        held_.append(text);
        listing_write_line(c_, held_);
      }
      s.lines_left_seen = page_advance(c_, 0);
      return;
    }
    start_wrapping();
  }
  print_wrapped(text, true);
  s.lines_left_seen = page_advance(c_, count_);
}

void TextPrinter::start_wrapping() {
  RunState& s = c_.st;
  if (s.lines_left_seen <= 6) {
    // The pieces of a wrapped line start at the top of a new page.
    s.lines_left_seen = page_advance(c_, 256);
    if (s.lines_left_seen == 0)
      print_banner(c_, "", s.source_stack[s.include_level], 197, width_, false);
  }
  if (width_ - 16 < 0) raise_error(kIllegalFunctionCall);
  wrapping_ = true;
  count_ = 1;
}

// A piece is decided by the width - 1 bytes from its start (its text and the word that
// may be carried), or by fewer at the end of the text.
void TextPrinter::print_wrapped(std::string_view text, bool last) {
  const size_t decided_by = static_cast<size_t>(width_ - 1);
  while (!held_.empty()) {
    size_t add = std::min(text.size(), decided_by - std::min(decided_by, held_.size()));
    held_.append(text.substr(0, add));
    text.remove_prefix(add);
    if (held_.size() < decided_by && !last) return;
    held_.erase(0, print_piece(held_));
    if (held_.size() <= add) {
      // What is left came from text: it goes back there, so that the pieces that follow
      // are printed straight from the text.
      text = {text.data() - held_.size(), text.size() + held_.size()};
      held_.clear();
    }
  }
  while (text.size() >= decided_by || (last && !text.empty()))
    text.remove_prefix(print_piece(text));
  held_.assign(text);
}

// Prints the piece that begins the text and returns its length: width - 16 characters,
// then the word that follows when it is shorter than 15, padded to width - 1 and closed
// by "|".
size_t TextPrinter::print_piece(std::string_view text) {
  size_t pos = std::min(static_cast<size_t>(width_ - 16), text.size());
  const size_t most = std::min(kCarriedWord, text.size() - pos);
  size_t word = 0;
  while (word < most && !is_delimiter(text[pos + word])) ++word;
  if (word < kCarriedWord) pos += word;
  if (pos == 0) {
    // A piece with no room for text (width 16) still takes what fits, so that the
    // line is printed completely and the wrapping always ends.
    pos = std::min(static_cast<size_t>(width_ - 1), text.size());
  }
  listing_write_padded(c_, text.substr(0, pos), static_cast<size_t>(width_ - 1), "|\r\n");
  if (count_ < kMostPieces) ++count_;
  return pos;
}

void print_banner(Ctx& c, std::string_view title, std::string_view name, int bar_code, int width,
                  bool top_bar) {
  RunState& s = c.st;
  long keep = width - (static_cast<long>(title.size()) + 25);
  if (keep < 0) raise_error(kIllegalFunctionCall);
  const std::string& stamp = banner_stamp(c);
  if (static_cast<size_t>(keep) < name.size())
    name.remove_prefix(name.size() - static_cast<size_t>(keep));
  const auto bar = static_cast<char>(bar_code);
  if (top_bar) {
    listing_write_repeated(c, bar, static_cast<size_t>(width));
    listing_write(c, "\r\n");
    s.page_line_count += 1;
  }
  listing_write(c, title);
  listing_write(c, " [ ");
  listing_write(c, name);
  listing_write(c, " ] ");
  listing_write_line(c, stamp);
  listing_write_repeated(c, bar, static_cast<size_t>(width));
  listing_write(c, "\r\n\r\n");
  s.page_line_count += 3;
}

}  // namespace stelvan
