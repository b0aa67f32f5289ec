// Keys for whole runs that answer what the screen shows: the include question, the
// error report's prompt, and Enter for any other wait; every report is kept as seen.
#pragma once
#include <deque>
#include <string>
#include <vector>

#include "platform/keyboard.h"
#include "platform/screen.h"
#include "support/machine.h"

namespace stelvan::test {

class ScreenAnswers : public KeySource {
 public:
  // include_answer: typed at the include question ("y" or "n"); report_answers: one
  // typed line per error report, in order ("" is Enter alone). After max_keys presses
  // the input ends, so that a screen that keeps asking cannot hold a test for ever.
  ScreenAnswers(const Screen& screen, std::string include_answer,
                std::vector<std::string> report_answers, int max_keys = 200)
      : screen_(screen),
        include_answer_(std::move(include_answer)),
        report_answers_(report_answers.begin(), report_answers.end()),
        max_keys_(max_keys) {}

  bool interactive() const override { return false; }

  std::optional<KeyPress> read(int) override {
    if (pending_.empty()) plan_next();
    if (pending_.empty() || max_keys_-- <= 0) {
      KeyPress end;
      end.end_of_input = true;
      return end;
    }
    KeyPress k = pending_.front();
    pending_.pop_front();
    return k;
  }

  // An error report as it was shown when its answer was asked for.
  struct Report {
    int visible_page;
    std::vector<std::string> rows;  // rows 1 to 25 of the visible page: rows[0] is row 1
    // The text of `length` characters at (row, col), both counted from 1.
    std::string at(int row, int col, size_t length) const {
      return rows[static_cast<size_t>(row - 1)].substr(static_cast<size_t>(col - 1), length);
    }
  };
  const std::vector<Report>& reports() const { return reports_; }
  int include_questions() const { return include_questions_; }

 private:
  std::string visible_row(int row) const { return screen_.row_text(screen_.visible_page(), row); }

  void plan_next() {
    if (visible_row(23).rfind("     <CR> OR <Q>  ? ", 0) == 0) {
      Report report{screen_.visible_page(), {}};
      for (int r = 1; r <= Screen::kRows; ++r) report.rows.push_back(visible_row(r));
      reports_.push_back(std::move(report));
      if (report_answers_.empty()) return;  // an unplanned report ends the input
      type(report_answers_.front() + "\r");
      report_answers_.pop_front();
      return;
    }
    if (visible_row(12).rfind("do You Want To List All Programs", 0) == 0) {
      ++include_questions_;
      type(include_answer_ + "\r");
      return;
    }
    type("\r");
  }

  void type(const std::string& text) {
    for (const KeyPress& k : keys_of(text)) pending_.push_back(k);
  }

  const Screen& screen_;
  std::string include_answer_;
  std::deque<std::string> report_answers_;
  int max_keys_;
  std::deque<KeyPress> pending_;
  std::vector<Report> reports_;
  int include_questions_ = 0;
};

}  // namespace stelvan::test
