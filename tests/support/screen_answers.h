// Keys for whole runs that answer what the screen shows: the include question, the
// error report's prompt, and Enter for any other wait; every report is kept as seen.
#pragma once
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "support/machine.h"

namespace stelvan::test {

struct ScreenAnswers {
  // An error report as it was shown when its answer was asked for.
  struct Report {
    int visible_page;
    std::vector<std::string> rows;  // rows 1 to 25 of the visible page: rows[0] is row 1
    // The text of `length` characters at (row, col), both counted from 1.
    std::string at(int row, int col, size_t length) const {
      return rows[static_cast<size_t>(row - 1)].substr(static_cast<size_t>(col - 1), length);
    }
  };
  std::vector<Report> reports;
  int include_questions = 0;
};

// Gives the machine keys that answer its screens. include_answer is typed at the include
// question ("y" or "n"); report_answers, one typed line per error report, in order (""
// is Enter alone); a report beyond them ends the input. After max_keys presses the input
// ends, so that a screen that keeps asking cannot hold a test for ever.
std::shared_ptr<ScreenAnswers> answer_screens(TestMachine& m, const std::string& include_answer,
                                              std::vector<std::string> report_answers,
                                              size_t max_keys = 200);

}  // namespace stelvan::test
