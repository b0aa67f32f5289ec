// Keyboard input of the screens: typed lines answered with Enter, single keys, and the
// prompt row.
#pragma once
#include <string>
#include <string_view>

#include "platform/keyboard.h"
#include "runtime/run_state.h"

namespace stelvan {

// The key as the program's key text: one character, or code 0 and the scan code for
// cursor and function keys.
std::string key_text(const KeyPress& key);
// The value of the number a key's character spells: a digit gives its digit, any other key 0.
int key_number(const KeyPress& key);
// The first item of a typed line: leading blanks and tabs skipped; a double quote runs
// to the next double quote; otherwise up to the first comma.
std::string first_item(std::string_view line);
// prompt_row(row, mode): mode 0 blanks row (out-of-range rows become 22) and leaves
// the cursor at its column 1; mode 1 waits for Enter with " 'CR'  TO CONTINUE ".
void prompt_row(Ctx& c, int& row, int mode);
// The answer to a question that shows "Y('cr')/N": Enter counts as yes.
enum class YesNo { yes, no, other };
// Clears row, writes the question there (then empties the keys typed ahead when flush),
// waits for one key and echoes it (in upper case when echo_upper) followed by a line break.
YesNo ask_yes_no(Ctx& c, int& row, std::string_view question, bool flush, bool echo_upper);

// Writes the prompt (and "? " unless question_mark is false) at the cursor, reads a line
// of at most 255 characters ended by Enter, moves to the next line and returns its
// first item. Backspace and Left delete the last character; Escape erases the line.
std::string input_line(Ctx& c, std::string_view prompt, bool question_mark = true);

}  // namespace stelvan
