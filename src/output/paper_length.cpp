// The paper length screen (letter and short paper at the current line spacing, a typed
// length, or page format control disabled) and the lines-per-inch switch.
#include "output/paper_length.h"

#include <array>
#include <optional>
#include <utility>

#include "output/whole_numbers.h"
#include "runtime/console.h"
#include "runtime/events.h"
#include "runtime/line_input.h"
#include "text/text_ops.h"

namespace stelvan {

namespace {

constexpr const char* kLetterLabel = " LETTER  PAPER   11 Inch Long  ";
constexpr const char* kShortLabel = " SHORT PAPER    8.5 Inch Long  ";
constexpr const char* kOtherLabel = "            OTHER PAPER SIZE";
constexpr const char* kDisableLabel = "    Disable Page Format Control";
constexpr int kLetterLines = 66;  // at 6 lines per inch
constexpr int kShortLines = 51;

// Lines of a paper at lpi lines per inch, from its lines at 6.
std::optional<int> lines_at(int lines_at_six, int lpi) {
  return rounded_integer(lines_at_six / 6.0 * lpi);
}

std::string count_text(const std::optional<int>& count) {
  // A count beyond the 16-bit range cannot be chosen; its label says so by showing none.
  return count ? str_text(*count) + "  lines/page" : "";
}

}  // namespace

int choose_paper_length(Ctx& c, const std::string& device_name, int mono, int lpi) {
  for (;;) {  // the screen from its start
    c.st.checkpoint_number = 61502;
    select_pages(c, mono == 0 ? 2 : 0, 0);
    c.st.page_eject_code = "\f";
    cls(c);
    show_printer_title(c, device_name);

    const std::optional<int> letter = lines_at(kLetterLines, lpi);
    const std::optional<int> short_paper = lines_at(kShortLines, lpi);
    const std::array<std::string, 4> labels{std::string(kLetterLabel) + count_text(letter),
                                            std::string(kShortLabel) + count_text(short_paper),
                                            kOtherLabel, kDisableLabel};
    print_line(c);
    for (int entry = 1; entry <= 4; ++entry)
      print_at(c, 6 + 2 * (entry - 1), 10,
               " " + number_text(entry) + " : " + labels[static_cast<size_t>(entry - 1)]);
    int row = 22;
    prompt_row(c, row, 0);
    if (mono == 0) select_pages(c, 2, 2);

    locate(c, 22, 1);
    print(c, "ENTER PAPER NUMBER ");
    flush_keyboard(c);
    KeyPress key = wait_key(c);
    print_line(c, key_text(key));
    if (key.ch == 13) continue;
    const int entry = key_number(key);
    if (entry < 1 || entry > 4) continue;

    std::optional<int> length;
    if (entry == 1) length = letter;
    if (entry == 2) length = short_paper;
    if (entry == 3) {
      print_at(c, 20, 1, "Answer MUST be Based on  " + number_text(lpi) + "  lines/inch");
      flush_keyboard(c);
      prompt_row(c, row, 0);
      length =
          rounded_integer(read_number(input_line(c, "ENTER FULL PAGE LENGTH IN LINES ", false)));
      if (length && *length < 1) length.reset();
    }
    if (entry == 4) {
      c.st.page_eject_code.clear();
      length = letter;
    }
    // A length that is no 16-bit whole number (typed above 32767, or a line spacing from
    // a hand-edited settings file that makes the standard lengths too big) is refused.
    if (!length) continue;

    for (;;) {  // the confirmation
      YesNo answer =
          ask_yes_no(c, row,
                     c.st.page_eject_code.empty()
                         ? "Page format control disabled -  Is This CORRECT  Y('cr')/N "
                         : "paperlength = " + number_text(*length) + " Is This CORRECT  Y('cr')/N ",
                     true, false);
      if (answer == YesNo::no) break;
      if (answer == YesNo::yes) {
        flush_keyboard(c);
        cls(c);
        select_pages(c, 0, 0);
        return *length;
      }
    }
  }
}

void switch_lines_per_inch(Ctx& c) {
  RunState& s = c.st;
  if (s.lines_per_inch == 0) return;  // never after the setup's defaults
  // With fractions: 55 lines at 6 become 73 at 8 (73.33), and 73 at 8 become 55 at 6.
  const double rescaled = s.alternate_lpi * (static_cast<double>(s.page_length) /
                                             static_cast<double>(s.lines_per_inch));
  const std::optional<int> length = rounded_integer(rescaled);
  if (!length) return;
  s.page_length = *length;
  std::swap(s.lines_per_inch, s.alternate_lpi);
}

}  // namespace stelvan
