// The scripted keys of the tests.
#include "support/scripted_keys.h"

namespace stelvan::test {

// Builds key presses and plays them back as the program's keyboard. A read runs the hook first,
// then looks for a due interruption, and only when the program waits goes on to the script and the
// end of input.
std::deque<KeyPress> keys_of(const std::string& text) {
  std::deque<KeyPress> keys;
  for (char ch : text) {
    KeyPress k;
    k.ch = static_cast<uint8_t>(ch);
    if (ch == '\r') k.scan = kScanEnter;
    if (ch == '\x1b') k.scan = kScanEscape;
    keys.push_back(k);
  }
  return keys;
}

KeyPress extended_key(uint8_t scan) {
  KeyPress k;
  k.scan = scan;
  return k;
}

KeyPress escape_key(uint8_t shift) {
  KeyPress k = keys_of("\x1b").front();
  k.shift = shift;
  return k;
}

KeyPress scroll_lock_key(uint8_t shift) {
  KeyPress k = extended_key(kScanScrollLock);
  k.shift = shift;
  k.lock_key = true;
  return k;
}

KeyPress ctrl_break_key() {
  KeyPress k;
  k.ctrl_break = true;
  return k;
}

std::optional<KeyPress> ScriptedKeys::read(int timeout_ms) {
  bool waiting = timeout_ms != 0;
  if (before_read) before_read(waiting);
  // Only the front interruption is tested; one behind it waits even if its own condition already
  // holds.
  if (!interrupts_.empty() && interrupts_.front().first()) {
    KeyPress k = interrupts_.front().second;
    interrupts_.pop_front();
    return k;
  }
  if (!waiting) return std::nullopt;
  if (!keys_.empty()) {
    KeyPress k = keys_.front();
    keys_.pop_front();
    return k;
  }
  // With an interruption pending, 999 waits without a key return nothing and the 1000th ends the
  // input, so a condition that never comes true cannot hang a run.
  if (!interrupts_.empty() && ++idle_waits_ < kIdleWaitLimit) return std::nullopt;
  KeyPress end;
  end.end_of_input = true;
  return end;
}

}  // namespace stelvan::test
