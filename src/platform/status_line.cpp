// Lines on standard error, and the progress line redrawn over itself.
#include "platform/status_line.h"

#include <unistd.h>

#include <cerrno>
#include <chrono>

namespace stelvan {

namespace {
// Sends finished lines and a redrawn progress line to one descriptor. A line first erases any
// drawn progress, so the two never share a row; while held, lines queue up and progress is skipped
// until release sends the queue.
constexpr int64_t kRedrawMs = 100;

int64_t steady_ms() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}
}  // namespace

void StatusLine::send(std::string_view bytes) {
  if (fd_ < 0) return;
  while (!bytes.empty()) {
    ssize_t n = ::write(fd_, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // standard error gone: nothing else can tell it
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

void StatusLine::line(std::string_view text) {
  std::string l = std::string(text) + "\n";
  lines_ += l;
  if (held_) {
    waiting_ += l;
    return;
  }
  clear_progress();
  send(l);
}

void StatusLine::progress(std::string_view text) {
  if (!progress_ || held_) return;
  int64_t now = steady_ms();
  // A changed text 60 ms after the last drawing is dropped, not queued; a later call has to bring
  // it.
  if (drawn_ && (now - drawn_at_ms_ < kRedrawMs || text == drawn_text_)) return;
  drawn_at_ms_ = now;
  drawn_ = true;
  drawn_text_ = text;
  // Erasing to the end of the row removes the tail of a longer earlier text.
  send("\r" + drawn_text_ + "\x1b[K");
}

void StatusLine::clear_progress() {
  if (!drawn_) return;
  // This also lets the next progress call draw at once, whatever the interval.
  drawn_ = false;
  send("\r\x1b[K");
}

void StatusLine::release() {
  held_ = false;
  clear_progress();
  send(waiting_);
  waiting_.clear();
}

}  // namespace stelvan
