// Include lines: descending into the named file and returning from finished ones.
#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "runtime/run_state.h"

namespace stelvan {

class TextPrinter;

// The file an include line names, or nothing when the line is no include line. An
// include line is one whose first word after blanks and tabs is the keyword $include
// (in any case) followed by a blank, a tab or a double quote; a name that begins with a
// double quote ends at the next one (what follows is a remark), any other name runs to
// the end of the line, blanks, tabs and double quotes trimmed at both ends. With
// comment_form, a comment of the form '$INCLUDE: 'NAME' (or REM $INCLUDE: 'NAME') is an
// include line too, naming what stands between the apostrophes.
std::optional<std::string> included_name(std::string_view line, bool comment_form);

// Tells from the start of a prepared line whether try_descend may follow it, for a line
// that is read in pieces. A line is held for try_descend when its first word after the
// leading blanks is the keyword followed by a blank or a double quote, or with
// comment_form when an apostrophe or REM and a blank, then blanks and the keyword and
// one more byte begin it. The blanks are counted, not kept, so the test keeps no more
// than the comment mark and the eight bytes of the keyword however long the line is. A
// line that passes has to be held whole, as the file name in it runs to the end of the
// line; no other line is held.
class IncludeLineTest {
 public:
  enum class Verdict { undecided, ordinary, include };
  explicit IncludeLineTest(bool comment_form) : comment_form_(comment_form) {}
  // True when a line whose first byte after its leading blanks is `first` may be held.
  static bool may_hold(char first, bool comment_form);
  // Looks at the next bytes of the line; at its end an undecided line is an ordinary
  // one. When it decides, the bytes of this piece are all still the caller's, and
  // print_kept and append_kept give what came before them.
  Verdict look(std::string_view text, bool line_end);
  void print_kept(TextPrinter& printer) const;
  void append_kept(std::string& line) const;

 private:
  enum class Phase { lead, mark, gap, keyword };
  bool comment_form_;
  Phase phase_ = Phase::lead;
  size_t lead_ = 0;  // blanks before the first word
  size_t mark_size_ = 0;
  char mark_[3] = {};  // the apostrophe or REM, as written
  size_t gap_ = 0;     // blanks after the comment mark
  size_t matched_ = 0;
  char kept_[8] = {};  // the beginning of the keyword
};

// True when line is an include line and the listing has descended into its file.
bool try_descend(Ctx& c, const std::string& line);
// Closes every include file read to its end and returns to the level that named it.
void return_from_includes(Ctx& c);

}  // namespace stelvan
