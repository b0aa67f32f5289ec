// The paper width screen: a menu of four entries, the fourth asking for a typed width,
// and a confirmation; any refusal starts the screen over.
#include "output/paper_width.h"

#include <array>

#include "output/whole_numbers.h"
#include "platform/paper_setup.h"
#include "runtime/console.h"
#include "runtime/events.h"
#include "runtime/line_input.h"
#include "text/text_ops.h"

namespace stelvan {

namespace {

struct WidthEntry {
  const char* label;
  int chars;  // 0: typed by the user
};

constexpr std::array<WidthEntry, 4> kWidthTable{{
    {" Full 14 inch  Wide Paper     132 Char / Line", 132},
    {" Letter Paper (9.5 Inch Wide)  80 Char / Line", 80},
    {" 11 Inch Wide Paper            96 Char / Line", 96},
    {"             Other Paper Width", 0},
}};

// The typed width, or 0 when the answer is no whole number from 1 to kMaxPageWidth.
int typed_width(Ctx& c) {
  flush_keyboard(c);
  int row = 22;
  prompt_row(c, row, 0);
  auto width =
      rounded_integer(read_number(input_line(c, "ENTER PRINTED PAGE WIDTH IN CHARS ", false)));
  if (!width || *width < 1 || *width > kMaxPageWidth) return 0;
  return *width;
}

}  // namespace

int choose_paper_width(Ctx& c, const std::string& device_name, int mono) {
  for (;;) {  // the screen from its start
    c.st.checkpoint_number = 51502;
    select_pages(c, mono == 0 ? 2 : 0, 0);
    cls(c);
    show_printer_title(c, device_name);
    for (int entry = 1; entry <= 4; ++entry)
      print_at(
          c, 6 + 2 * (entry - 1), 10,
          " " + number_text(entry) + " : " + kWidthTable[static_cast<size_t>(entry - 1)].label);
    flush_keyboard(c);
    int row = 22;
    prompt_row(c, row, 0);
    print(c, "ENTER PAPER NUMBER ");
    if (mono == 0) select_pages(c, 2, 2);

    KeyPress key = wait_key(c);
    print_line(c, key_text(key));
    if (key.ch == 13) continue;
    int entry = key_number(key);
    if (entry < 1 || entry > 4) continue;
    int width = kWidthTable[static_cast<size_t>(entry - 1)].chars;
    if (entry == 4) width = typed_width(c);
    if (width == 0) continue;

    for (;;) {  // the confirmation
      YesNo answer = ask_yes_no(
          c, row,
          " Page Width = " + number_text(width) + " Chars.  Is This Correct ? - Y('CR')/N  ", true,
          false);
      if (answer == YesNo::no) break;
      if (answer == YesNo::yes) {
        flush_keyboard(c);
        cls(c);
        select_pages(c, 0, 0);
        return width;
      }
    }
  }
}

}  // namespace stelvan
