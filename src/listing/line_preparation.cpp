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
  for (; i + 16 <= n; i += 16, to += 16) {
    unsigned bits = control_bits16(bytes + i);
    std::memcpy(to, bytes + i, 16);
    if (bits != 0) return i - from + static_cast<size_t>(__builtin_ctz(bits));
  }
  if (i < n && n >= 16) {
    // The last bytes: the sixteen that end the text, those before i left out.
    const size_t last = n - 16;
    unsigned bits = control_bits16(bytes + last) >> (i - last);
    size_t k = bits != 0 ? static_cast<size_t>(__builtin_ctz(bits)) : n - i;
    copy_short(to, bytes + i, k);
    return i - from + k;
  }
#endif
  for (; i < n && static_cast<uint8_t>(bytes[i]) >= 32; ++i) *to++ = bytes[i];
  return i - from;
}

// As copy_to_control, for a text whose storage reads on for sixteen bytes past its end
// (a line of a read buffer): sixteen bytes are looked at and stored at a time up to the
// text's end, the end taken as a stop. `to` needs room for the bytes from `from` to the
// text's end and sixteen more.
inline size_t copy_over_to_control(std::string_view text, size_t from, char* to) {
#if defined(__SSE2__)
  const char* bytes = text.data();
  for (size_t i = from;; i += 16, to += 16) {
    unsigned bits = control_bits16(bytes + i);
    std::memcpy(to, bytes + i, 16);
    const size_t left = text.size() - i;
    if (left < 16) bits |= 1U << left;
    if (bits != 0) return i - from + static_cast<size_t>(__builtin_ctz(bits));
  }
#else
  return copy_to_control(text, from, to);
#endif
}

}  // namespace

// Tabs expanded and control codes shown, in one pass: runs copied (by copy_run), straight
// into out. Each byte gives at least one character, so that once the characters so far
// and the bytes left are more than `most` the text is known to be too long, and no more
// is written: a run is then copied to a place inside the first `most` bytes of out, the
// eight blanks of a tab inside the first most + 7.
template <class CopyRun>
size_t LinePreparer::expand_into(std::string_view raw, char* out, size_t most, CopyRun copy_run) {
  if (raw.size() > most) return kTooLong;
  size_t at = copy_run(raw, 0, out);
  char* p = out + at;
  size_t column = column_ + at;
  while (at < raw.size()) {
    if (raw[at] == '\t') {
      const size_t n = kTabWidth - column % kTabWidth;
      std::memcpy(p, kTabBlanks.data(), kTabWidth);
      p += n;
      column += n;
    } else {
      *p++ = shown(raw[at]);
      column += 1;
    }
    ++at;
    if (static_cast<size_t>(p - out) + (raw.size() - at) > most) return kTooLong;
    const size_t run = copy_run(raw, at, p);
    at += run;
    p += run;
    column += run;
  }
  column_ = column;
  return static_cast<size_t>(p - out);
}

std::string_view LinePreparer::prepare(std::string_view raw, bool line_end, std::string& out,
                                       bool controls) {
  if (!matching_) {
    // No eject code to look for (the usual case). A byte gives at most a tab's width.
    if (!controls) {
      column_ += raw.size();
      return raw;
    }
    const size_t most = raw.size() * kTabWidth;
    if (out.size() < most + kWriteSlack) out.resize(most + kWriteSlack);
    return {out.data(),
            expand_into(raw, out.data(), most, [](std::string_view text, size_t from, char* to) {
              return copy_to_control(text, from, to);
            })};
  }
  return prepare_matching(raw, line_end, out, controls);
}

size_t LinePreparer::prepare_line(std::string_view raw, char* out, size_t most,
                                  std::string& scratch) {
  if (!matching_)
    return expand_into(raw, out, most, [](std::string_view text, size_t from, char* to) {
      return copy_over_to_control(text, from, to);
    });
  std::string_view text = prepare_matching(raw, true, scratch, true);
  if (text.size() > most) return kTooLong;
  if (!text.empty()) std::memcpy(out, text.data(), text.size());
  return text.size();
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
