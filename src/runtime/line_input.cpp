// Typed-line and single-key input with echo on the active page, and the prompt row.
#include "runtime/line_input.h"

#include <utility>
#include <vector>

#include "runtime/console.h"
#include "runtime/events.h"
#include "text/text_ops.h"

namespace stelvan {

std::string key_text(const KeyPress& key) {
  if (key.ch == 0) return std::string{'\0', static_cast<char>(key.scan)};
  return std::string(1, static_cast<char>(key.ch));
}

int key_number(const KeyPress& key) {
  return key.ch >= '0' && key.ch <= '9' ? key.ch - '0' : 0;
}

std::string first_item(std::string_view line) {
  size_t p = 0;
  while (p < line.size() && (line[p] == ' ' || line[p] == '\t')) ++p;
  line.remove_prefix(p);
  if (!line.empty() && line[0] == '"') {
    line.remove_prefix(1);
    return std::string(line.substr(0, line.find('"')));
  }
  return std::string(line.substr(0, line.find(',')));
}

void prompt_row(Ctx& c, int& row, int mode) {
  if (mode == 0) {
    if (row < 1 || row > 23) row = 22;
    locate(c, row, 1);
    print(c, blanks(80));
    locate(c, row, 1);
    return;
  }
  if (mode == 1) {
    flush_keyboard(c);
    for (;;) {
      beep(c);
      prompt_row(c, row, 0);
      locate(c, row, 28);
      print(c, " 'CR'  TO CONTINUE ");
      KeyPress k = wait_key(c);
      print_line(c, key_text(k));
      if (k.ch == 13) return;
    }
  }
  cls(c);
  print_at(c, 12, 20, "improper function");
  wait_seconds(c, 6);
  throw ProgramEnd{kStatusFailed};
}

YesNo ask_yes_no(Ctx& c, int& row, std::string_view question, bool flush, bool echo_upper) {
  prompt_row(c, row, 0);
  print(c, question);
  if (flush) flush_keyboard(c);
  KeyPress key = wait_key(c);
  std::string answer = upper_case(key_text(key));
  print_line(c, echo_upper ? answer : key_text(key));
  if (answer == "N") return YesNo::no;
  if (answer == "Y" || key.ch == 13) return YesNo::yes;
  return YesNo::other;
}

std::string input_line(Ctx& c, std::string_view prompt, bool question_mark) {
  print(c, prompt);
  if (question_mark) print(c, "? ");
  std::string line;
  std::vector<std::pair<int, int>> places;  // screen position of each typed character
  Screen& s = c.io.screen;
  auto erase_last = [&] {
    auto [row, col] = places.back();
    places.pop_back();
    line.pop_back();
    s.locate(row, col);
    s.write(" ");
    s.locate(row, col);
  };
  // A pause requested while the line is typed is served once its Enter has been read,
  // so that the line is finished on the page it was asked on.
  check_events(c);
  for (;;) {
    KeyPress k = wait_line_key(c);
    if (k.ch == 13) break;
    if (k.ch == 8 || (k.ch == 0 && k.scan == kScanLeft)) {
      if (!line.empty()) erase_last();
    } else if (k.ch == 27) {
      while (!line.empty()) erase_last();
    } else if (k.ch != 0 && (k.ch >= 32 || k.ch == 9) && line.size() < 255) {
      char ch = static_cast<char>(k.ch);
      line += ch;
      print(c, std::string_view(ch == '\t' ? " " : &ch, 1));
      places.emplace_back(s.cursor_row(), s.wrap_pending() ? Screen::kCols : s.cursor_col() - 1);
    }
  }
  c.io.screen.line_end();
  check_events(c);
  return first_item(line);
}

}  // namespace stelvan
