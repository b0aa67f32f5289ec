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

LinePreparer::LinePreparer(std::string_view page_eject_code, bool batch_file)
    : eject_(page_eject_code),
      matching_(batch_file && !page_eject_code.empty()),
      form_feed_masked_(page_eject_code == "\f"),
      // Codes below 32 are looked for anyway; 0 then adds nothing to the search.
      extra_special_(
          matching_ && static_cast<uint8_t>(page_eject_code[0]) >= 32 ? page_eject_code[0] : '\0') {
}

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

std::string_view LinePreparer::prepare(std::string_view raw, bool line_end, std::string& out,
                                       bool controls) {
  size_t at =
      !controls && extra_special_ == '\0' ? raw.size() : find_control_byte(raw, 0, extra_special_);
  if (at == raw.size() && held_.empty()) {
    column_ += raw.size();
    return raw;
  }
  size_t from = 0;
  if (!matching_) {
    // No eject code to look for (the usual case): runs copied, tabs expanded, control
    // codes shown, straight into out's storage (each byte gives at most a tab's width).
    if (out.size() < raw.size() * kTabWidth) out.resize(raw.size() * kTabWidth);
    char* const start = out.data();
    char* p = start;
    for (;;) {
      std::memcpy(p, raw.data() + from, at - from);
      p += at - from;
      column_ += at - from;
      if (at == raw.size()) return {start, static_cast<size_t>(p - start)};
      if (raw[at] == '\t') {
        // Eight blanks always fit (the bytes so far give at most eight characters each).
        size_t n = kTabWidth - column_ % kTabWidth;
        std::memcpy(p, kTabBlanks.data(), kTabWidth);
        p += n;
        column_ += n;
      } else {
        *p++ = shown(raw[at]);
        column_ += 1;
      }
      from = at + 1;
      at = find_control_byte(raw, from);
    }
  }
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
