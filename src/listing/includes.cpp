// $include lines: recognising them, descending into the named file on the next input
// channel, and returning to the parent file when an include file is finished.
#include "listing/includes.h"

#include "listing/listing_pages.h"
#include "listing/source_lines.h"
#include "output/listing_channel.h"
#include "output/page_eject.h"
#include "runtime/console.h"
#include "runtime/traps.h"
#include "text/text_ops.h"

namespace stelvan {

namespace {
constexpr std::string_view kKeyword = "$INCLUDE";
constexpr std::string_view kBlankSet = " \t";
constexpr std::string_view kNameTrimSet = " \t\"";
constexpr int kHighestLevel = 10;
}  // namespace

IncludeLineTest::Verdict IncludeLineTest::look(std::string_view text, bool line_end) {
  size_t i = 0;
  if (matched_ == 0)
    while (i < text.size() && text[i] == ' ') ++i;
  const size_t first = i;
  // The keyword in any case, then any byte.
  for (size_t m = matched_; i < text.size(); ++i, ++m) {
    if (m == kKeyword.size()) return Verdict::include;
    if (upper_char(text[i]) != kKeyword[m]) return Verdict::ordinary;
  }
  if (line_end) return Verdict::ordinary;
  blanks_ += first;
  for (size_t j = first; j < text.size(); ++j) kept_[matched_++] = text[j];
  return Verdict::undecided;
}

bool try_descend(Ctx& c, const std::string& line) {
  RunState& s = c.st;
  // Comment lines are never followed.
  if (!line.empty() && line[0] == '\'') return false;
  if (upper_case(first_chars(line, 4)) == "REM ") return false;
  size_t pos = find_text(1, upper_case(line), kKeyword);
  if (pos == 0) return false;
  // The keyword alone at the end of the line names nothing.
  if (static_cast<long>(pos) > static_cast<long>(line.size()) - static_cast<long>(kKeyword.size()))
    return false;
  std::string candidate = strip_trailing_any(strip_leading_any(line, kBlankSet), kBlankSet);
  // The keyword must be the first word: after a colon or inside a string it is not a
  // metacommand.
  if (upper_case(first_chars(candidate, static_cast<long>(kKeyword.size()))) != kKeyword)
    return false;
  candidate = candidate.substr(kKeyword.size());
  candidate = strip_trailing_any(strip_leading_any(candidate, kNameTrimSet), kNameTrimSet);

  // The stack holds levels 1 to 10; a deeper descent is a subscript out of range. The
  // level is checked before it is used as an index, so it never leaves the stack.
  run_step(c, [&] {
    if (s.include_level + 1 > kHighestLevel) raise_error(kSubscriptOutOfRange);
  });
  s.include_level += 1;
  s.lines_read[s.include_level] = 0;
  s.source_stack[s.include_level] = candidate;
  open_source(c, candidate, s.include_level);
  // The $include line belongs to the listing of its own file, but it is printed with the
  // new level in force: a line-count header it causes already names the include file.
  print_listing_line(c);
  page_advance(c, 256);
  print_line(c, s.source_stack[s.include_level]);
  listing_mark(c, s.include_level, s.source_stack[s.include_level]);
  print_banner(c, "LISTING", s.source_stack[s.include_level], 240, s.page_width, true);
  return true;
}

void return_from_includes(Ctx& c) {
  RunState& s = c.st;
  while (s.include_level > 1 && source_at_end(c, s.include_level)) {
    if (auto& file = s.input[s.include_level]) {
      file->close();
      file.reset();
    }
    s.include_level -= 1;
    page_advance(c, 256);
    print_banner(c, "RETURNING TO", s.source_stack[s.include_level], 246, s.page_width, true);
  }
}

}  // namespace stelvan
