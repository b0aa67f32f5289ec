// An output channel: bytes buffered, sent to a sink, and on a failure kept so that the
// next send is exactly the bytes that did not go out.
#pragma once
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/sink.h"

namespace stelvan {

// An output channel (the listing channel, the settings file).
class OutputChannel {
 public:
  bool is_open() const { return sink_ != nullptr; }
  void attach(std::unique_ptr<Sink> sink, std::string device);
  // 0, or 5 when the device (the screen) refuses a line width.
  int set_width(int width);
  // Buffers bytes; never fails.
  void put(std::string_view bytes) {
    if (bytes.empty()) return;
    if (bytes.size() > capacity_ - size_) grow(size_ + bytes.size());
    std::memcpy(buffer_.get() + size_, bytes.data(), bytes.size());
    size_ += bytes.size();
  }
  void put_repeated(char ch, size_t n) {
    if (n > capacity_ - size_) grow(size_ + n);
    std::memset(buffer_.get() + size_, ch, n);
    size_ += n;
  }
  size_t buffered() const { return size_ - sent_; }
  // Sends what is buffered. On a failure the bytes that did not go out stay buffered,
  // so that the next flush sends exactly those.
  int flush();
  // Flushes, ends and closes; returns the first error. When the flush or the end fails
  // the channel stays open with the unsent bytes, so that closing again sends exactly
  // those.
  int close();
  // Closes without sending what is buffered (restart, fatal stop).
  void discard();
  const std::optional<DeviceFailure>& last_failure() const { return failure_; }
  const std::string& device() const { return device_; }

 private:
  void note_failure(int error);
  void grow(size_t needed);

  std::unique_ptr<Sink> sink_;
  std::string device_;
  // The bytes buffered, in storage that only grows: a put is a size check and a copy
  // (the listing puts every piece of every line).
  std::unique_ptr<char[]> buffer_;
  size_t size_ = 0;
  size_t capacity_ = 0;
  size_t sent_ = 0;
  std::optional<DeviceFailure> failure_;
};

}  // namespace stelvan
