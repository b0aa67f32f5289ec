// An output channel: bytes buffered, sent to a sink, and on a failure kept so that the
// next send is exactly the bytes that did not go out.
#pragma once
#include <algorithm>
#include <cstring>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/page_buffer.h"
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
  void put(std::string_view bytes) { copy_in(room(bytes.size()), bytes); }
  void put_repeated(char ch, size_t n) { std::memset(room(n), ch, n); }
  // The text and a CR LF line end, in one go.
  void put_line(std::string_view text) {
    char* p = room(text.size() + 2);
    copy_in(p, text);
    p[text.size()] = '\r';
    p[text.size() + 1] = '\n';
  }
  // The text padded with blanks to `width` characters, then `end`, in one go.
  void put_padded(std::string_view text, size_t width, std::string_view end) {
    size_t n = std::max(width, text.size());
    char* p = room(n + end.size());
    // A short padding (the usual one) as one store of kBlankRun blanks that ends where
    // the padding does, the text then copied over its beginning.
    if (n >= kBlankRun && n - text.size() <= kBlankRun)
      std::memcpy(p + n - kBlankRun, kBlankRunText, kBlankRun);
    else
      std::memset(p + text.size(), ' ', n - text.size());
    copy_in(p, text);
    // The end is a few bytes ("|" and a line end): copied one by one.
    for (char ch : end) p[n++] = ch;
  }
  // Room for n bytes at the end of the buffer, to be written by the caller and then
  // counted by commit (the bytes after those committed are left unsent).
  char* reserve(size_t n) {
    if (buffer_.size() - end_ < n) grow(n);
    return buffer_.data() + end_;
  }
  void commit(size_t n) { end_ += n; }
  size_t buffered() const { return end_ - sent_; }
  // Marks the place after the bytes put so far; the sink is handed the mark once the
  // bytes before it have gone, just before the byte that follows it is sent.
  void mark(OutlineMark m) { marks_.push_back({end_, std::move(m)}); }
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
  // The bytes the printer has taken since the sink was attached (what the sink took,
  // less what it still has on the way); nullopt when no sink is attached (the printer
  // never opened) or the sink cannot tell (see Sink).
  std::optional<size_t> taken() const {
    if (!sink_) return std::nullopt;
    std::optional<size_t> on_the_way = sink_->in_flight();
    if (!on_the_way) return std::nullopt;
    return accepted_ - std::min(accepted_, *on_the_way);
  }
  const std::string& device() const { return device_; }

 private:
  static constexpr size_t kBlankRun = 32;
  static constexpr char kBlankRunText[kBlankRun + 1] = "                                ";
  void note_failure(int error);
  // Copies the bytes to p; an empty view may have no storage at all.
  static void copy_in(char* p, std::string_view bytes) {
    if (!bytes.empty()) std::memcpy(p, bytes.data(), bytes.size());
  }
  // n more bytes at the end of the buffer, to be written by the caller.
  char* room(size_t n) {
    if (buffer_.size() - end_ < n) grow(n);
    char* p = buffer_.data() + end_;
    end_ += n;
    return p;
  }
  void grow(size_t n);

  std::unique_ptr<Sink> sink_;
  std::string device_;
  PageBuffer buffer_;  // its storage, page-aligned; the bytes put are the first end_
  size_t end_ = 0;
  size_t sent_ = 0;
  size_t accepted_ = 0;                               // bytes the sink took since it was attached
  std::deque<std::pair<size_t, OutlineMark>> marks_;  // at their offsets in buffer_
  std::optional<DeviceFailure> failure_;
};

}  // namespace stelvan
