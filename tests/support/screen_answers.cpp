// Keys that answer the include question and the error reports as they are shown.
#include "support/screen_answers.h"

#include <algorithm>
#include <optional>

namespace stelvan::test {

namespace {

// What is still to be typed, and where the answers are noted.
struct Plan {
  std::shared_ptr<ScreenAnswers> answers;
  std::string include_answer;
  std::deque<std::string> report_answers;
  size_t keys_left;
};

// The line to type at what the screen shows; nullopt at a report beyond the planned ones.
std::optional<std::string> answer_for(const Screen& screen, Plan& plan) {
  auto visible_row = [&](int r) { return screen.row_text(screen.visible_page(), r); };
  if (visible_row(23).rfind("     <CR> OR <Q>  ? ", 0) == 0) {
    ScreenAnswers::Report report{screen.visible_page(), {}};
    for (int r = 1; r <= Screen::kRows; ++r) report.rows.push_back(visible_row(r));
    plan.answers->reports.push_back(std::move(report));
    if (plan.report_answers.empty()) return std::nullopt;
    std::string line = plan.report_answers.front() + "\r";
    plan.report_answers.pop_front();
    return line;
  }
  if (visible_row(12).rfind("do You Want To List All Programs", 0) == 0) {
    ++plan.answers->include_questions;
    return plan.include_answer + "\r";
  }
  return "\r";
}

}  // namespace

std::shared_ptr<ScreenAnswers> answer_screens(TestMachine& m, const std::string& include_answer,
                                              std::vector<std::string> report_answers,
                                              size_t max_keys) {
  auto plan = std::make_shared<Plan>(Plan{std::make_shared<ScreenAnswers>(),
                                          include_answer,
                                          {report_answers.begin(), report_answers.end()},
                                          max_keys});
  ScriptedKeys& keys = m.set_keys("");
  const Screen& screen = m.io.screen;
  keys.before_read = [&keys, &screen, plan](bool waiting) {
    if (!waiting || keys.keys_left() > 0 || plan->keys_left == 0) return;
    std::optional<std::string> line = answer_for(screen, *plan);
    if (!line) return;  // the end of input
    plan->keys_left -= std::min(plan->keys_left, line->size());
    keys.type(*line);
  };
  return plan->answers;
}

}  // namespace stelvan::test
