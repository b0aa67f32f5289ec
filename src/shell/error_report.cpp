// The full-screen error report (message, recovery class, failing device and place, the
// Enter-or-Q answer) and the general error trap that is in force wherever no other is.
#include "shell/error_report.h"

#include <cmath>
#include <string>
#include <string_view>

#include "runtime/console.h"
#include "runtime/events.h"
#include "runtime/line_input.h"
#include "runtime/traps.h"
#include "text/text_ops.h"

namespace stelvan {

namespace {

struct Message {
  int number;
  int number_col;
  int message_col;
  bool lower;  // written one row lower (rows 11 and 12)
};

constexpr Message kMessages[] = {
    {7, 41, 35, false},  {14, 40, 32, false}, {24, 40, 34, false}, {25, 40, 35, false},
    {27, 40, 35, false}, {53, 40, 34, true},  {55, 40, 33, false}, {57, 40, 33, false},
    {58, 40, 32, true},  {61, 40, 37, false}, {62, 40, 34, false}, {64, 40, 35, false},
    {67, 40, 34, true},  {68, 40, 32, false}, {69, 40, 26, false}, {70, 40, 33, false},
    {71, 40, 34, false}, {72, 40, 33, false}, {74, 40, 32, false}, {75, 40, 29, false},
    {76, 40, 34, false},
};

struct ClassLine {
  int col;
  std::string_view text;
};

// Rows 14 to 16 of the class block, for the classes 1 to 3.
constexpr ClassLine kClassBlock[3][3] = {
    {{22, "PROGRAM PROBLEM;   PROGRAM IS STOPPING"},
     {15, "PRINT THE SCREEN IF YOU WANT TO SAVE THIS INFORMATION"},
     {25, "PRESS RETURN TO END THE PROGRAM8"}},
    {{22, "CORRECT THE PROBLEM IF POSSIBLE ; THEN"},
     {20, "PRESS RETURN  KEY TO RETRY LAST INSTRUCTION"},
     {26, "OR PRESS 'Q' TO END THE PROGRAM"}},
    {{26, "PRESS THE RETURN KEY TO REENTER"},
     {29, "THE CORRECT DATA (MAYBE)"},
     {26, "OR PRESS 'Q' TO END THE PROGRAM"}},
};

// Device problems may go away and can be retried; file and name problems need other
// data; everything else is a program problem.
ReportAnswer error_class(long number) {
  switch (number) {
    case 24:
    case 25:
    case 27:
    case 57:
    case 68:
    case 71:
    case 72:
      return ReportAnswer::retry;
    case 53:
    case 58:
    case 61:
    case 64:
    case 67:
    case 75:
    case 76:
      return ReportAnswer::reenter;
    default:
      return ReportAnswer::stop;
  }
}

std::string binary_text(uint16_t code) {
  if (code == 0) return "0";
  std::string digits;
  for (; code != 0; code >>= 1) digits.insert(digits.begin(), static_cast<char>('0' + (code & 1)));
  return digits;
}

}  // namespace

ReportAnswer error_report(Ctx& c, float error_number) {
  KeyScreen screen(c, "the error report");
  RunState& s = c.st;
  const bool mono = s.monochrome_display != 0;
  const long number = std::lround(error_number);
  // A pause requested before the report is served first, so that the pause screen does
  // not take the report's place: after "C" the report is drawn and asks its question.
  check_events(c);
  // On a colour display the report is composed on page 1 while the screen of the
  // failing step stays in sight on page 0.
  if (mono)
    select_pages(c, 0, 0);
  else
    select_pages(c, 1, 0);
  set_colors(c, 7, 0, 0);
  cls(c);

  locate(c, 10, 1);
  for (const Message& m : kMessages) {
    if (m.number != number) continue;
    if (m.lower) print_line(c);
    int row = c.io.screen.cursor_row();
    print_at(c, row, m.number_col, std::to_string(m.number));
    print_at(c, row + 1, m.message_col, error_message(m.number));
    break;
  }

  ReportAnswer answer = error_class(number);
  s.control_code = static_cast<float>(answer);
  const int cls_index = static_cast<int>(answer);
  print_at(c, 13, 41, std::to_string(cls_index));
  for (int i = 0; i < 3; ++i) {
    const ClassLine& line = kClassBlock[cls_index - 1][i];
    print_at(c, 14 + i, line.col, line.text);
  }

  const DeviceFailure& device = s.last_device_error;
  if (!device.name.empty() && answer != ReportAnswer::stop) {
    print_at(c, 6, 26, "LAST DEVICE IN ERROR = " + device.name);
    print_at(c, 7, 32, "Error Code = " + binary_text(device.code));
    print_line(c);
  }

  print_at(c, 18, 34, "LINE  # = " + number_text(s.checkpoint_number));
  print_at(c, 19, 29, "PROGRAM ADDRESS = " + number_text(s.error_location));
  print_at(c, 20, 27, "CURRENT ERROR NUMBER =" + number_text(number));

  if (!mono) select_pages(c, 1, 1);

  for (;;) {
    locate(c, 23, 1);
    std::string typed = input_line(c, "     <CR> OR <Q>  ");
    if (upper_case(typed) == "Q") {
      answer = ReportAnswer::quit;
      s.control_code = static_cast<float>(answer);
      break;
    }
    if (typed.empty()) break;
  }

  // On a colour display page 0 still holds the screen shown before the error.
  cls(c);
  select_pages(c, 0, 0);
  return answer;
}

TrapVerdict general_error_trap(Ctx& c, const BasicError& e) {
  RunState& s = c.st;
  s.checkpoint_number = 9100;
  s.trapped_error = static_cast<float>(e.number);
  // Device problems: the failed operation is performed again from its beginning.
  if (error_report(c, s.trapped_error) == ReportAnswer::retry) return TrapVerdict::retry;
  cls(c);
  print_line(c, "CONTROL " + number_text(std::lround(s.control_code)));
  print_line(c, "PROGRAM CANT RETRY THIS ERROR ");
  print_line(c, "PROGRAM STOPPED");
  fatal_stop(c, e);
}

}  // namespace stelvan
