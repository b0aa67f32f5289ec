// The buffered output channel: what did not go out is sent again, exactly.
#include "printers/output_channel.h"

#include <algorithm>
#include <cstring>

#include "platform/error_numbers.h"
#include "platform/printer_target.h"

namespace stelvan {

void OutputChannel::attach(std::unique_ptr<Sink> sink, std::string device) {
  discard();
  sink_ = std::move(sink);
  device_ = std::move(device);
  failure_.reset();
  accepted_ = 0;
}

int OutputChannel::set_width(int) {
  return sink_ && sink_->is_screen() ? 5 : 0;
}

void OutputChannel::note_failure(int error) {
  failure_ = sink_->failure();
  std::string device = device_of(device_);
  if (!failure_ && !device.empty()) failure_ = character_device_failure(device, error);
}

void OutputChannel::grow(size_t n) {
  buffer_.resize(std::max(end_ + n, 2 * buffer_.size()), end_);
}

int OutputChannel::flush() {
  if (!sink_) return 0;
  // What the sink still holds goes first, so that nothing overtakes it.
  if (int error = sink_->send_held(); error != 0) {
    if (error != kSinkWaits) note_failure(error);
    return error;
  }
  for (;;) {
    // The marks reached go to the sink before the bytes after them.
    while (!marks_.empty() && marks_.front().first <= sent_) {
      sink_->mark(marks_.front().second);
      marks_.pop_front();
    }
    if (sent_ >= end_) break;
    size_t left = (marks_.empty() ? end_ : marks_.front().first) - sent_;
    int error = 0;
    size_t n = std::min(sink_->write(buffer_.data() + sent_, left, error), left);
    sent_ += n;
    accepted_ += n;
    if (error == 0 && n == 0) error = kDeviceIoError;
    if (error != 0) {
      if (error != kSinkWaits) note_failure(error);
      // Dropping the sent part only once it outweighs the rest keeps repeated partial
      // sends linear in the number of bytes.
      if (sent_ >= end_ - sent_) {
        std::memmove(buffer_.data(), buffer_.data() + sent_, end_ - sent_);
        end_ -= sent_;
        for (auto& mark : marks_) mark.first -= sent_;
        sent_ = 0;
      }
      return error;
    }
  }
  end_ = 0;
  sent_ = 0;
  return 0;
}

int OutputChannel::close() {
  if (!sink_) return 0;
  int error = flush();
  if (error != 0) return error;
  error = sink_->end();
  if (error != 0) {
    if (error != kSinkWaits) note_failure(error);
    return error;
  }
  error = sink_->close();
  if (error != 0) note_failure(error);
  sink_.reset();
  end_ = 0;
  sent_ = 0;
  marks_.clear();
  return error;
}

void OutputChannel::discard() {
  if (sink_) sink_->close();
  sink_.reset();
  end_ = 0;
  sent_ = 0;
  marks_.clear();
}

}  // namespace stelvan
