// Line preparation in one pass: tabs are expanded first, then, on the tab-expanded text,
// eject codes of a batch file become the marker and control codes become "#". Runs of
// bytes that none of this touches are copied whole.
#include "listing/line_preparation.h"

#include <cstdint>
#include <cstring>

#include "platform/control_bytes.h"

namespace stelvan {

namespace {

constexpr std::string_view kFormFeedMarker = " >>> FormFeed <<< ";
constexpr size_t kTabWidth = 8;
constexpr std::string_view kTabBlanks = "        ";

}  // namespace

// Codes 0-31 are masked but the line feed, and the form feed while page format control
// is off (tabs are gone by now).
char LinePreparer::shown(char ch) const {
  auto b = static_cast<uint8_t>(ch);
  return b < 32 && b != 10 && (b != 12 || form_feed_masked_) ? '#' : ch;
}

void LinePreparer::take(char ch, std::string& out) {
  if (!matching_) {
    out += shown(ch);
    return;
  }
  held_ += ch;
  resolve_held(out);
}

// The held bytes become the marker once they are the whole eject code; while they are
// its beginning they wait for more; otherwise the first of them is not part of a code.
void LinePreparer::resolve_held(std::string& out) {
  while (!held_.empty()) {
    if (eject_.compare(0, held_.size(), held_) == 0) {
      if (held_.size() < eject_.size()) return;
      out += kFormFeedMarker;
      held_.clear();
      return;
    }
    out += shown(held_[0]);
    held_.erase(0, 1);
  }
}

void LinePreparer::take_blanks(size_t n, std::string& out) {
  if (held_.empty() && extra_special_ != ' ') {
    out.append(n, ' ');
    return;
  }
  for (; n > 0; --n) take(' ', out);
}

namespace {

// Copies fewer than sixteen bytes with at most four loads and stores.
inline void copy_short(char* to, const char* from, size_t n) {
  if (n >= 8) {
    std::memcpy(to, from, 8);
    std::memcpy(to + n - 8, from + n - 8, 8);
  } else if (n >= 4) {
    std::memcpy(to, from, 4);
    std::memcpy(to + n - 4, from + n - 4, 4);
  } else {
    for (size_t k = 0; k < n; ++k) to[k] = from[k];
  }
}

// Copies the bytes of text from `from` up to its next control code (or its end) to `to`
// and returns how many there were. Sixteen bytes are looked at and stored at a time, and
// only while sixteen are left: `to` needs room for the bytes from `from` to the text's
// end. The bytes stored after the control code are overwritten by what follows it.
inline size_t copy_to_control(std::string_view text, size_t from, char* to) {
  const char* bytes = text.data();
  const size_t n = text.size();
  size_t i = from;
#if defined(__SSE2__)
  const __m128i none = _mm_setzero_si128();
  for (; i + 16 <= n; i += 16, to += 16) {
    unsigned bits = control_bits16(bytes + i, none);
    std::memcpy(to, bytes + i, 16);
    if (bits != 0) return i - from + static_cast<size_t>(__builtin_ctz(bits));
  }
  if (i < n && n >= 16) {
    // The last bytes: the sixteen that end the text, those before i left out.
    const size_t last = n - 16;
    unsigned bits = control_bits16(bytes + last, none) >> (i - last);
    size_t k = bits != 0 ? static_cast<size_t>(__builtin_ctz(bits)) : n - i;
    copy_short(to, bytes + i, k);
    return i - from + k;
  }
#endif
  for (; i < n && static_cast<uint8_t>(bytes[i]) >= 32; ++i) *to++ = bytes[i];
  return i - from;
}

}  // namespace

std::string_view LinePreparer::prepare(std::string_view raw, bool line_end, std::string& out,
                                       bool controls) {
  if (!matching_) {
    // No eject code to look for (the usual case): in one pass, runs copied, tabs
    // expanded, control codes shown, straight into out's storage (each byte gives at most
    // a tab's width).
    if (!controls) {
      column_ += raw.size();
      return raw;
    }
    if (out.size() < raw.size() * kTabWidth) out.resize(raw.size() * kTabWidth);
    char* const start = out.data();
    size_t at = copy_to_control(raw, 0, start);
    if (at == raw.size()) {
      // Nothing in it changes: the bytes given are the prepared ones.
      column_ += at;
      return raw;
    }
    char* p = start + at;
    size_t column = column_ + at;
    for (;;) {
      if (raw[at] == '\t') {
        // Eight blanks always fit (the bytes so far give at most eight characters each).
        const size_t n = kTabWidth - column % kTabWidth;
        std::memcpy(p, kTabBlanks.data(), kTabWidth);
        p += n;
        column += n;
      } else {
        *p++ = shown(raw[at]);
        column += 1;
      }
      ++at;
      const size_t run = copy_to_control(raw, at, p);
      at += run;
      p += run;
      column += run;
      if (at == raw.size()) break;
    }
    column_ = column;
    return {start, static_cast<size_t>(p - start)};
  }
  return prepare_matching(raw, line_end, out, controls);
}

// The eject code looked for: runs copied whole once nothing is held, the bytes that may
// begin the code held until the next ones tell.
std::string_view LinePreparer::prepare_matching(std::string_view raw, bool line_end,
                                                std::string& out, bool controls) {
  size_t at =
      !controls && extra_special_ == '\0' ? raw.size() : find_control_byte(raw, 0, extra_special_);
  if (at == raw.size() && held_.empty()) {
    column_ += raw.size();
    return raw;
  }
  size_t from = 0;
  out.clear();
  for (;;) {
    // A run without special bytes: once nothing is held, it is copied whole.
    size_t run = from;
    while (run < at && !held_.empty()) take(raw[run++], out);
    out.append(raw, run, at - run);
    column_ += at - from;
    if (at == raw.size()) break;
    if (raw[at] == '\t') {
      // A tab moves the text after it to the next column of the form 8k + 1.
      size_t n = kTabWidth - column_ % kTabWidth;
      take_blanks(n, out);
      column_ += n;
    } else {
      take(raw[at], out);
      column_ += 1;
    }
    from = at + 1;
    at = find_control_byte(raw, from, extra_special_);
  }
  if (line_end) {
    // The line ends inside a possible eject code: its bytes are ordinary ones.
    for (char ch : held_) out += shown(ch);
    held_.clear();
  }
  return out;
}

}  // namespace stelvan
