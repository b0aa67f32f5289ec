// The listing engine's line work. Every routine is a single pass over its text, so a
// line of any length costs time in proportion to its length.
#include "listing/listing_pages.h"

#include <algorithm>
#include <cstring>
#include <memory>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "output/listing_channel.h"
#include "output/page_eject.h"
#include "runtime/traps.h"
#include "text/text_ops.h"

namespace stelvan {

namespace {

constexpr std::string_view kWordDelimiters = ":;,. +-><\"";
constexpr std::string_view kFormFeedMarker = " >>> FormFeed <<< ";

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

namespace {

// The position of the first byte below 32 at or after from; the text's length when none.
// Sixteen bytes are looked at together where the processor allows it.
size_t next_control_byte(std::string_view text, size_t from) {
  size_t i = from;
#if defined(__SSE2__)
  const __m128i limit = _mm_set1_epi8(31);
  for (; i + 16 <= text.size(); i += 16) {
    __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + i));
    // A byte of 31 or less is left as 0 by the saturating subtraction.
    int mask = _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_subs_epu8(bytes, limit), _mm_setzero_si128()));
    if (mask != 0) return i + static_cast<size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
  }
#endif
  while (i < text.size() && static_cast<uint8_t>(text[i]) >= 32) ++i;
  return i;
}

}  // namespace

std::string expand_tabs(std::string text) {
  const char* tab = static_cast<const char*>(std::memchr(text.c_str(), '\t', text.size()));
  if (tab == nullptr) return text;
  std::string out(text.c_str(), tab);
  for (const char* p = tab; p < text.data() + text.size(); ++p) {
    if (*p == '\t')
      out.append(8 - out.size() % 8, ' ');
    else
      out += *p;
  }
  return out;
}

std::string mask_control_codes(std::string text, std::string_view page_eject_code) {
  const bool mask_form_feed = page_eject_code == "\f";
  for (size_t i = next_control_byte(text, 0); i < text.size(); ++i) {
    auto b = static_cast<uint8_t>(text[i]);
    if (b < 32 && b != 9 && b != 10 && (b != 12 || mask_form_feed)) text[i] = '#';
  }
  return text;
}

std::string prepare_line(Ctx& c, std::string text) {
  const std::string& eject = c.st.page_eject_code;
  const std::string& ext = c.st.source_extension;
  const bool batch_file = ext.size() == 4 && ext[0] == '.' && upper_char(ext[1]) == 'B' &&
                          upper_char(ext[2]) == 'A' && upper_char(ext[3]) == 'T';
  if (!eject.empty() && eject != "\f") {
    // A page format code other than the form feed (a hand-edited settings file).
    text = expand_tabs(std::move(text));
    if (batch_file) text = replace_all(text, eject, kFormFeedMarker);
    return mask_control_codes(std::move(text), eject);
  }
  // Tabs, form feeds and control codes are all below 32: a line without such a byte is
  // printed as it is, and in one that has them the runs between them are copied whole.
  size_t at = next_control_byte(text, 0);
  if (at == text.size()) return text;
  const bool form_feed_on = !eject.empty();
  std::string& out = c.st.line_buffer;
  out.assign(text, 0, at);
  size_t marker_extra = 0;  // what the form feed markers add beyond the byte they stand for
  while (at < text.size()) {
    auto b = static_cast<uint8_t>(text[at]);
    if (b == 9) {
      // A tab moves the text after it to the next column of the form 8k + 1, the
      // columns counted before form feeds are made visible.
      out.append(8 - (out.size() - marker_extra) % 8, ' ');
    } else if (b == 12 && form_feed_on && batch_file) {
      out += kFormFeedMarker;
      marker_extra += kFormFeedMarker.size() - 1;
    } else {
      out += (b == 10 || (b == 12 && !form_feed_on)) ? text[at] : '#';
    }
    size_t next = next_control_byte(text, at + 1);
    out.append(text, at + 1, next - at - 1);
    at = next;
  }
  text.swap(out);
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
