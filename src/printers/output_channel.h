// An output channel: bytes buffered, sent to a sink, and on a failure kept so that the
// next send is exactly the bytes that did not go out.
#pragma once
#include <deque>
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
  void put(std::string_view bytes) { buffer_.append(bytes); }
  void put_repeated(char ch, size_t n) { buffer_.append(n, ch); }
  size_t buffered() const { return buffer_.size() - sent_; }
  // Marks the place after the bytes put so far; the sink is handed the mark once the
  // bytes before it have gone, just before the byte that follows it is sent.
  void mark(OutlineMark m) { marks_.push_back({buffer_.size(), std::move(m)}); }
  // Sends what is buffered. On a failure the bytes that did not go out stay buffered,
  // so that the next flush sends exactly those; so too when the printer would wait
  // (kSinkWaits), after which flushing again goes on where it stopped.
  int flush();
  // Flushes, ends and closes; returns the first error. When the flush or the end fails
  // the channel stays open with the unsent bytes, so that closing again sends exactly
  // those.
  int close();
  // Closes without sending what is buffered (restart, fatal stop).
  void discard();
  // The run is ending: from now on nothing waits for the printer (see Sink).
  void stop_waiting() {
    if (sink_) sink_->stop_waiting();
  }
  const std::optional<DeviceFailure>& last_failure() const { return failure_; }
  const std::string& device() const { return device_; }

 private:
  void note_failure(int error);

  std::unique_ptr<Sink> sink_;
  std::string device_;
  std::string buffer_;
  size_t sent_ = 0;
  std::deque<std::pair<size_t, OutlineMark>> marks_;  // at their offsets in buffer_
  std::optional<DeviceFailure> failure_;
};

}  // namespace stelvan
