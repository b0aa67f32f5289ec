// A person at the keyboard, for tests: answers are typed only when the program waits
// for a key (so flushes never eat them); interruptions arrive as soon as their moment
// has come, at the program's next look at the keyboard.
#pragma once
#include <deque>
#include <functional>
#include <optional>
#include <utility>

#include "platform/keyboard.h"

namespace stelvan::test {

class StagedKeys : public KeySource {
 public:
  explicit StagedKeys(std::deque<KeyPress> answers) : answers_(std::move(answers)) {}

  // A key pressed as soon as `when` holds (checked at every look at the keyboard).
  void interrupt(std::function<bool()> when, KeyPress key) {
    interrupts_.emplace_back(std::move(when), key);
  }
  // Called before every read; waiting is true when the program waits for a key.
  std::function<void(bool waiting)> on_read;

  bool interactive() const override { return true; }
  std::optional<KeyPress> read(int timeout_ms) override {
    bool waiting = timeout_ms != 0;
    if (on_read) on_read(waiting);
    if (!interrupts_.empty() && interrupts_.front().first()) {
      KeyPress k = interrupts_.front().second;
      interrupts_.pop_front();
      return k;
    }
    if (!waiting) return std::nullopt;
    if (!answers_.empty()) {
      KeyPress k = answers_.front();
      answers_.pop_front();
      return k;
    }
    // Out of answers: the end of input, once no interruption can come any more (or the
    // program has waited long enough for one).
    if (!interrupts_.empty() && ++idle_waits_ < kIdleWaitLimit) return std::nullopt;
    KeyPress end;
    end.end_of_input = true;
    return end;
  }

  size_t answers_left() const { return answers_.size(); }
  size_t interrupts_left() const { return interrupts_.size(); }

 private:
  static constexpr int kIdleWaitLimit = 1000;
  std::deque<KeyPress> answers_;
  std::deque<std::pair<std::function<bool()>, KeyPress>> interrupts_;
  int idle_waits_ = 0;
};

}  // namespace stelvan::test
