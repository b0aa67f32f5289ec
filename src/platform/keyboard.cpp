// Type-ahead buffer over a key source, with the pause-key hook in front of it.
#include "platform/keyboard.h"

#include <chrono>
#include <thread>

namespace stelvan {

// Presses go from the source through the hook, and only those it leaves reach the buffer or end a
// wait(). key_waiting(), take() and flush() pump first, so presses that have already arrived are
// counted. A script's presses are not read by pump(), which only looks for their end; wait() alone
// reads them.
void KeySource::idle(int timeout_ms) {
  if (timeout_ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(timeout_ms));
}

bool Keyboard::pass(const KeyPress& key) {
  return !(hook && hook(key));
}

std::optional<KeyPress> Keyboard::read(int timeout_ms) {
  auto key = source_->read(timeout_ms);
  if (key && !key->end_of_input) keys_came_ = true;
  return key;
}

void Keyboard::pump() {
  if (!source_->interactive()) return;
  while (auto key = read(0)) {
    // An ended source gives its end at every read: once is enough.
    if (key->end_of_input) {
      pass(*key);
      return;
    }
    if (pass(*key)) buffer_.push_back(*key);
  }
}

bool Keyboard::key_waiting() {
  pump();
  return !buffer_.empty();
}

std::optional<KeyPress> Keyboard::take() {
  pump();
  if (buffer_.empty()) return std::nullopt;
  KeyPress k = buffer_.front();
  buffer_.pop_front();
  return k;
}

std::optional<KeyPress> Keyboard::wait(int timeout_ms) {
  if (auto k = take()) return k;
  for (;;) {
    auto key = read(timeout_ms);
    if (!key) return std::nullopt;
    if (pass(*key)) return key;
    if (key->end_of_input || key->ctrl_break) return key;
  }
}

void Keyboard::flush() {
  pump();
  buffer_.clear();
}

void Keyboard::type_ahead(const KeyPress& key) {
  if (pass(key)) buffer_.push_back(key);
}

std::optional<KeyPress> ListKeySource::read(int) {
  if (keys_.empty()) {
    KeyPress end;
    end.end_of_input = true;
    return end;
  }
  KeyPress k = keys_.front();
  keys_.pop_front();
  return k;
}

}  // namespace stelvan
