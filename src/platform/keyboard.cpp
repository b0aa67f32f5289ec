// Type-ahead buffer over a key source, with the pause-key hook in front of it.
#include "platform/keyboard.h"

namespace stelvan {

bool Keyboard::pass(const KeyPress& key) {
  return !(hook && hook(key));
}

void Keyboard::pump() {
  if (!source_->interactive()) return;
  while (auto key = source_->read(0)) {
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
    auto key = source_->read(timeout_ms);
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
