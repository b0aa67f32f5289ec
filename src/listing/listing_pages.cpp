// The listing engine's line work. Every routine is a single pass over its text, so a
// line of any length costs time in proportion to its length.
#include "listing/listing_pages.h"

#include <algorithm>
#include <memory>

#include "listing/line_preparation.h"
#include "output/listing_channel.h"
#include "output/page_eject.h"
#include "runtime/traps.h"
#include "text/text_ops.h"

namespace stelvan {

namespace {

constexpr std::string_view kWordDelimiters = ":;,. +-><\"";

SourceFile& channel_file(Ctx& c, int channel) {
  if (channel < 1 || channel > 10) raise_error(kSubscriptOutOfRange);
  auto& file = c.st.input[channel];
  if (!file || !file->is_open()) raise_error(kBadFileNumber);
  return *file;
}

bool is_delimiter(char ch) {
  return kWordDelimiters.find(ch) != std::string_view::npos;
}

}  // namespace

void open_source(Ctx& c, const std::string& path, int channel) {
  if (channel < 1 || channel > 10) raise_error(kSubscriptOutOfRange);
  run_step(c, [&] {
    auto resolved = c.io.drives.resolve_existing(path);
    check(resolved.error);
    auto file = std::make_unique<SourceFile>();
    check(file->open(resolved.host_path));
    c.st.input[channel] = std::move(file);
  });
}

void read_source_line(Ctx& c, int channel, std::string& line) {
  run_step(c, [&] { check(channel_file(c, channel).read_line(line)); });
}

std::string read_source_line(Ctx& c, int channel) {
  std::string line;
  read_source_line(c, channel, line);
  return line;
}

bool source_at_end(Ctx& c, int channel) {
  return channel_file(c, channel).at_end();
}

std::string prepare_line(Ctx& c, std::string text) {
  const std::string& ext = c.st.source_extension;
  const bool batch_file = ext.size() == 4 && ext[0] == '.' && upper_char(ext[1]) == 'B' &&
                          upper_char(ext[2]) == 'A' && upper_char(ext[3]) == 'T';
  LinePreparer preparer(c.st.page_eject_code, batch_file);
  std::string& out = c.st.line_buffer;
  if (preparer.prepare(text, true, out).data() != text.data()) text.swap(out);
  return text;
}

void print_listing_line(Ctx& c) {
  RunState& s = c.st;
  print_text(c, s.current_line, s.page_width);
  int left = page_advance(c, 1);
  if (left == s.printable_lines) {
    print_banner(c, " Line Count " + str_text(s.lines_read[s.include_level]) + " ",
                 s.source_stack[s.include_level], 197, s.page_width, false);
  }
}

void print_text(Ctx& c, std::string_view text, int width) {
  RunState& s = c.st;
  int count = 0;
  if (text.size() > static_cast<size_t>(width < 0 ? 0 : width)) {
    if (s.lines_left_seen <= 6) {
      // The pieces of a wrapped line start at the top of a new page.
      s.lines_left_seen = page_advance(c, 256);
      if (s.lines_left_seen == 0)
        print_banner(c, "", s.source_stack[s.include_level], 197, width, false);
    }
    count = print_wrapped(c, text, width);
  } else {
    listing_write_line(c, text);
  }
  s.lines_left_seen = page_advance(c, count);
}

int print_wrapped(Ctx& c, std::string_view text, int width) {
  int count = 1;
  if (width - 16 < 0) raise_error(kIllegalFunctionCall);
  const size_t take = static_cast<size_t>(width - 16);
  std::string piece;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t start = pos;
    size_t n = std::min(take, text.size() - pos);
    pos += n;
    // The word that follows is carried into this piece when it is shorter than 15.
    size_t word = 0;
    while (word < 15 && pos + word < text.size() && !is_delimiter(text[pos + word])) ++word;
    if (word < 15) pos += word;
    if (pos == start) {
      // A piece with no room for text (width 16) still takes what fits, so that the
      // line is printed completely and the wrapping always ends.
      pos += std::min(static_cast<size_t>(width - 1), text.size() - pos);
    }
    piece.assign(text.substr(start, pos - start));
    piece.resize(static_cast<size_t>(width - 1), ' ');
    piece += '|';
    listing_write_line(c, piece);
    ++count;
  }
  return count;
}

void print_banner(Ctx& c, std::string_view title, std::string_view name, int bar_code, int width,
                  bool top_bar) {
  RunState& s = c.st;
  std::string bar = repeat_char(width, static_cast<char>(bar_code));
  ClockReading now = c.io.clock->now();
  std::string stamp = date_text(now) + " " + time_text(now);
  long fixed = static_cast<long>(title.size()) + 25;
  std::string middle = " [ " + last_chars(name, width - fixed) + " ] ";
  if (top_bar) {
    listing_write_line(c, bar);
    s.page_line_count += 1;
  }
  listing_write_line(c, std::string(title) + middle + stamp);
  listing_write_line(c, bar);
  listing_write_line(c, "");
  s.page_line_count += 3;
}

}  // namespace stelvan
