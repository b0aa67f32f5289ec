// Source lines prepared for the printer: tabs expanded, the page format code of a batch
// file made visible, control codes masked. One routine does this for every page format
// code, for a whole line or for a line given in pieces.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace stelvan {

class LinePreparer {
 public:
  // page_eject_code: the form feed, empty, or any other code of a hand-edited settings
  // file. In a batch file every occurrence of it becomes the form feed marker.
  // Made for every line that holds a control code: inline.
  LinePreparer(std::string_view page_eject_code, bool batch_file)
      : eject_(page_eject_code),
        matching_(batch_file && !page_eject_code.empty()),
        form_feed_masked_(page_eject_code == "\f"),
        // Codes below 32 are looked for anyway; 0 then adds nothing to the search.
        extra_special_(matching_ && static_cast<uint8_t>(page_eject_code[0]) >= 32
                           ? page_eject_code[0]
                           : '\0') {}

  // The prepared form of the next bytes of the line: raw itself when nothing in it
  // changes, otherwise held in out's storage (which is overwritten; out may be longer). line_end
  // says that raw ends the line, so that nothing may be held back for the next piece.
  // controls false tells that raw holds no control code (its search is left out).
  std::string_view prepare(std::string_view raw, bool line_end, std::string& out,
                           bool controls = true);

  // A whole line given, whose storage reads on for sixteen bytes past its end (a line of
  // a read buffer), its prepared form is written at out (which needs room for most +
  // kWriteSlack bytes): returns its length, or kTooLong (what out then holds is of no
  // use) when it is longer than `most` characters. scratch is storage for a batch file's
  // eject codes, whose line is prepared there first.
  static constexpr size_t kWriteSlack = 16;
  static constexpr size_t kTooLong = static_cast<size_t>(-1);
  size_t prepare_line(std::string_view raw, char* out, size_t most, std::string& scratch);

 private:
  template <class CopyRun>
  size_t expand_into(std::string_view raw, char* out, size_t most, CopyRun copy_run);
  std::string_view prepare_matching(std::string_view raw, bool line_end, std::string& out,
                                    bool controls);
  char shown(char ch) const;             // a byte as printed: itself or "#"
  void take(char ch, std::string& out);  // one byte of the tab-expanded line
  void resolve_held(std::string& out);
  void take_blanks(size_t n, std::string& out);

  std::string_view eject_;
  bool matching_;          // eject codes are replaced (a batch file, a code set)
  bool form_feed_masked_;  // the form feed is a masked code (page format control on)
  char extra_special_;     // first byte of the eject code looked for beside codes 0-31
  size_t column_ = 0;      // characters of the tab-expanded line so far
  // The end of the tab-expanded line so far when it may begin an eject code that the
  // next bytes complete (only for a code of more than one byte).
  std::string held_;
};

}  // namespace stelvan
