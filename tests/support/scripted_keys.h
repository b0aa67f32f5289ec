// Keys for tests: a script typed when the program waits for a key, interruptions pressed
// as soon as their moment has come, and a look before every read, where a test sees the
// screen as the program asks or types the answer the screen asks for.
#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "platform/keyboard.h"

namespace stelvan {

// One run of keys after another.
inline std::deque<KeyPress> operator+(std::deque<KeyPress> a, const std::deque<KeyPress>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

}  // namespace stelvan

namespace stelvan::test {

// Key presses for the characters of a text: "\r" is Enter, "\x1b" Escape.
std::deque<KeyPress> keys_of(const std::string& text);
// An extended key (cursor, function keys): code 0 and the scan code.
KeyPress extended_key(uint8_t scan);
// The pause keys with shift-state bits (ShiftBits), and Ctrl+Break. Scroll Lock is a lock
// key that delivers no character (F12 stands in for it on most terminals).
KeyPress escape_key(uint8_t shift = 0);
KeyPress scroll_lock_key(uint8_t shift = 0);
KeyPress ctrl_break_key();

class ScriptedKeys : public KeySource {
 public:
  // interactive: a person at a terminal, whose keyboard the program also looks at while
  // it works; otherwise a script, read only when the program waits for a key. Either way
  // the script's keys are typed only when the program waits (so flushes never eat them).
  explicit ScriptedKeys(std::deque<KeyPress> keys = {}, bool interactive = false)
      : keys_(std::move(keys)), interactive_(interactive) {}

  // Runs first at every read; waiting is true when the program waits for a key, false
  // when it only looks whether one was pressed.
  std::function<void(bool waiting)> before_read;

  // Adds keys at the end of the script.
  void type(const std::deque<KeyPress>& keys) {
    keys_.insert(keys_.end(), keys.begin(), keys.end());
  }
  void type(const std::string& text) { type(keys_of(text)); }
  // A key pressed as soon as `when` holds (checked at every read, in the order given).
  void interrupt(std::function<bool()> when, KeyPress key) {
    interrupts_.emplace_back(std::move(when), key);
  }

  size_t keys_left() const { return keys_.size(); }
  size_t interrupts_left() const { return interrupts_.size(); }

  bool interactive() const override { return interactive_; }
  // The next interruption whose moment has come; else, when the program waits, the next
  // key of the script; out of keys, the end of input (once no interruption can come any
  // more, or the program has waited long enough for one).
  std::optional<KeyPress> read(int timeout_ms) override;

 private:
  static constexpr int kIdleWaitLimit = 1000;
  std::deque<KeyPress> keys_;
  bool interactive_;
  std::deque<std::pair<std::function<bool()>, KeyPress>> interrupts_;
  int idle_waits_ = 0;
};

}  // namespace stelvan::test
