// $include lines: descending into the named file and returning from finished ones.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

#include "runtime/run_state.h"

namespace stelvan {

// Tells from the start of a prepared line whether try_descend may follow it, for a line
// that is read in pieces. try_descend follows a line only when its first word after the
// leading blanks is the keyword and something comes after it: the blanks (counted, not
// kept) and the next nine bytes decide, so the test keeps no more than the eight bytes
// of the keyword however long the line is. A line that passes has to be held whole, as
// the file name in it runs to the end of the line; no other line is held.
class IncludeLineTest {
 public:
  enum class Verdict { undecided, ordinary, include };
  // Looks at the next bytes of the line; at its end an undecided line is an ordinary
  // one. When it decides, the bytes of this piece are all still the caller's, and
  // blanks() and kept() give what came before them.
  Verdict look(std::string_view text, bool line_end);
  size_t blanks() const { return blanks_; }
  std::string_view kept() const { return {kept_, matched_}; }

 private:
  size_t blanks_ = 0;
  size_t matched_ = 0;
  char kept_[8] = {};  // the beginning of the keyword
};

// True when line is an $include line and the listing has descended into its file.
bool try_descend(Ctx& c, const std::string& line);
// Closes every include file read to its end and returns to the level that named it.
void return_from_includes(Ctx& c);

}  // namespace stelvan
