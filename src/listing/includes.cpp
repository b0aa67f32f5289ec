// Include lines: recognising them, descending into the named file on the next input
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

std::string_view without_leading_blanks(std::string_view s) {
  size_t first = s.find_first_not_of(kBlankSet);
  return first == std::string_view::npos ? std::string_view{} : s.substr(first);
}

bool begins_with_keyword(std::string_view s) {
  return upper_case(first_chars(s, static_cast<long>(kKeyword.size()))) == kKeyword;
}

// The name of a comment of the form '$INCLUDE: 'NAME' or REM $INCLUDE: 'NAME' (blanks
// and tabs allowed around the colon and after the comment mark), as written between the
// apostrophes without the blanks around it, as in the double-quoted form; what follows
// the closing apostrophe is a remark.
std::optional<std::string> comment_form_name(std::string_view line) {
  std::string_view rest = line;
  if (rest.starts_with('\'')) {
    rest.remove_prefix(1);
  } else if (upper_case(first_chars(rest, 3)) == "REM" && rest.size() > 3 &&
             kBlankSet.find(rest[3]) != std::string_view::npos) {
    rest.remove_prefix(3);
  } else {
    return std::nullopt;
  }
  rest = without_leading_blanks(rest);
  if (!begins_with_keyword(rest)) return std::nullopt;
  rest = without_leading_blanks(rest.substr(kKeyword.size()));
  if (!rest.starts_with(':')) return std::nullopt;
  rest = without_leading_blanks(rest.substr(1));
  if (!rest.starts_with('\'')) return std::nullopt;
  size_t close = rest.find('\'', 1);
  if (close == std::string_view::npos) return std::nullopt;
  return strip_trailing_any(strip_leading_any(rest.substr(1, close - 1), kBlankSet), kBlankSet);
}

// The DOS folder part of a path, with its separator ("C:\SRC\", "INC\", "D:"), or "".
std::string folder_part(std::string_view path) {
  size_t separator = path.find_last_of("\\/");
  if (separator != std::string_view::npos) return std::string(path.substr(0, separator + 1));
  if (path.size() >= 2 && path[1] == ':') return std::string(path.substr(0, 2));
  return "";
}

// A name without a drive that does not start at a root is looked for from the current
// directory, then beside the file that names it.
bool is_relative(std::string_view name) {
  return !(name.size() >= 2 && name[1] == ':') && !name.starts_with('\\') && !name.starts_with('/');
}
}  // namespace

std::optional<std::string> included_name(std::string_view line, bool comment_form) {
  std::string_view rest = without_leading_blanks(line);
  if (comment_form)
    if (auto name = comment_form_name(rest)) return name;
  // The keyword must be the first word: after a colon or inside a string it is not a
  // metacommand, and a longer first word ($INCLUDEONCE, $INCLUDE:) is another one. A
  // comment line never begins with it.
  if (!begins_with_keyword(rest)) return std::nullopt;
  rest.remove_prefix(kKeyword.size());
  // The keyword alone at the end of the line names nothing.
  if (rest.empty() || kNameTrimSet.find(rest[0]) == std::string_view::npos) return std::nullopt;
  rest = without_leading_blanks(rest);
  if (rest.starts_with('"')) {
    size_t close = rest.find('"', 1);
    if (close != std::string_view::npos)
      return strip_trailing_any(strip_leading_any(rest.substr(1, close - 1), kBlankSet), kBlankSet);
  }
  return strip_trailing_any(strip_leading_any(rest, kNameTrimSet), kNameTrimSet);
}

bool IncludeLineTest::may_hold(char first, bool comment_form) {
  return first == '$' || (comment_form && (first == '\'' || upper_char(first) == 'R'));
}

IncludeLineTest::Verdict IncludeLineTest::look(std::string_view text, bool line_end) {
  // A decision gives back the state before this piece, whose bytes stay the caller's.
  const IncludeLineTest before = *this;
  auto decided = [&](Verdict v) {
    *this = before;
    return v;
  };
  for (char ch : text) {
    switch (phase_) {
      case Phase::lead:
        if (ch == ' ') {
          ++lead_;
          continue;
        }
        if (comment_form_ && (ch == '\'' || upper_char(ch) == 'R')) {
          mark_[mark_size_++] = ch;
          phase_ = ch == '\'' ? Phase::gap : Phase::mark;
          continue;
        }
        phase_ = Phase::keyword;
        break;
      case Phase::mark:
        // REM, then at least one blank.
        if (mark_size_ < 3) {
          if (upper_char(ch) != "REM"[mark_size_]) return decided(Verdict::ordinary);
          mark_[mark_size_++] = ch;
          continue;
        }
        if (ch != ' ') return decided(Verdict::ordinary);
        phase_ = Phase::gap;
        ++gap_;
        continue;
      case Phase::gap:
        if (ch == ' ') {
          ++gap_;
          continue;
        }
        phase_ = Phase::keyword;
        break;
      case Phase::keyword:
        break;
    }
    // The keyword in any case, then a blank or a double quote ($include) or any byte
    // (the comment form, which included_name then examines whole).
    if (matched_ == kKeyword.size())
      return decided(mark_size_ > 0 || ch == ' ' || ch == '"' ? Verdict::include
                                                              : Verdict::ordinary);
    if (upper_char(ch) != kKeyword[matched_]) return decided(Verdict::ordinary);
    kept_[matched_++] = ch;
  }
  return line_end ? decided(Verdict::ordinary) : Verdict::undecided;
}

void IncludeLineTest::print_kept(TextPrinter& printer) const {
  printer.put_blanks(lead_);
  printer.put({mark_, mark_size_});
  printer.put_blanks(gap_);
  printer.put({kept_, matched_});
}

void IncludeLineTest::append_kept(std::string& line) const {
  line.append(lead_, ' ');
  line.append(mark_, mark_size_);
  line.append(gap_, ' ');
  line.append(kept_, matched_);
}

bool try_descend(Ctx& c, const std::string& line) {
  RunState& s = c.st;
  std::optional<std::string> name = included_name(line, c.io.qb_includes);
  if (!name) return false;

  // The stack holds levels 1 to 10; a deeper descent is a subscript out of range. The
  // level is checked before it is used as an index, so it never leaves the stack.
  run_step(c, [&] {
    if (s.include_level + 1 > kHighestLevel) raise_error(kSubscriptOutOfRange);
  });
  const std::string beside = is_relative(*name) ? folder_part(s.source_paths[s.include_level]) : "";
  s.include_level += 1;
  s.lines_read[s.include_level] = 0;
  s.source_stack[s.include_level] = *name;
  open_source(c, *name, s.include_level, beside);
  // The include line belongs to the listing of its own file, but it is printed with the
  // new level in force: a line-count header it causes already names the include file.
  print_listing_line(c);
  listing_include_link(c);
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
