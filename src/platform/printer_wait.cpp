// Waiting for host printers with poll, and the writes that do not block.
#include "platform/printer_wait.h"

#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>

#include "platform/error_numbers.h"
#include "platform/run_signals.h"
#include "platform/sink.h"

namespace stelvan {

namespace {

// While a write to a pipe runs, SIGPIPE is held back; one raised by that write is taken
// away again, so that a printer command or FIFO reader that has gone makes the write
// fail with EPIPE instead of ending the program.
class SigpipeHold {
 public:
  SigpipeHold() {
    sigemptyset(&pipe_set_);
    sigaddset(&pipe_set_, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe_set_, &old_mask_);
    sigset_t pending;
    sigpending(&pending);
    was_pending_ = sigismember(&pending, SIGPIPE) == 1;
  }
  ~SigpipeHold() {
    if (!was_pending_) {
      timespec zero{};
      while (sigtimedwait(&pipe_set_, nullptr, &zero) == SIGPIPE) {
      }
    }
    pthread_sigmask(SIG_SETMASK, &old_mask_, nullptr);
  }
  SigpipeHold(const SigpipeHold&) = delete;
  SigpipeHold& operator=(const SigpipeHold&) = delete;

 private:
  sigset_t pipe_set_;
  sigset_t old_mask_;
  bool was_pending_ = false;
};

// How often a watched pipe's fill is looked at while the printer is waited for.
constexpr int kFillLookMs = 100;

}  // namespace

size_t queued_bytes(int fd) {
  int n = 0;
  if (fd < 0 || ::ioctl(fd, FIONREAD, &n) != 0 || n < 0) return 0;
  return static_cast<size_t>(n);
}

PrinterWait::Waited PrinterWait::wait(int fd, short events, int slice_ms, int limit_ms,
                                      const ServedWhileWaiting& served) {
  using Clock = std::chrono::steady_clock;
  size_t fill = queued_bytes(fill_fd_);
  int call_ms = 0;  // waited in this call, for slice_ms
  for (;;) {
    int left = limit_ms - waited_ms_;
    if (left <= 0) return Waited::timed_out;
    std::array<pollfd, 4> p{};
    size_t n = 0;
    p[n++] = {fd, events, 0};
    p[n++] = {served.fd, POLLIN, 0};
    for (int wake : waits_.wake_fds)
      if (n < p.size()) p[n++] = {wake, POLLIN, 0};
    int timeout = slice_ms >= 0 ? std::min(left, std::max(0, slice_ms - call_ms)) : left;
    if (fill_fd_ >= 0) timeout = std::min(timeout, kFillLookMs);
    auto start = Clock::now();
    int r = ::poll(p.data(), n, timeout);
    int took = static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
    waited_ms_ += took;
    call_ms += took;
    if (fill_fd_ >= 0 && !stopped_) {
      // A run that stops gives the printer its moment however it goes on.
      size_t now = queued_bytes(fill_fd_);
      if (now < fill) waited_ms_ = 0;
      fill = now;
    }
    if (r < 0 && errno != EINTR) return Waited::ready;  // the write tells what is wrong
    if (r <= 0) {
      if (slice_ms >= 0 && call_ms >= slice_ms && waited_ms_ < limit_ms) return Waited::ready;
      continue;
    }
    if (p[1].revents != 0 && served.read) served.read();
    for (size_t i = 2; i < n; ++i) {
      if (p[i].revents == 0) continue;
      if (p[i].fd == signal_wake_fd()) drain_signal_wakes();
      return Waited::woken;
    }
    if (p[0].revents != 0) return Waited::ready;
  }
}

size_t write_waiting(int fd, const char* data, size_t n, PrinterWait& wait, int& error,
                     bool& reader_gone, const ServedWhileWaiting& served) {
  using Waited = PrinterWait::Waited;
  error = 0;
  reader_gone = false;
  SigpipeHold hold;
  bool ready_seen = false;  // poll said writable, yet the write would block
  size_t done = 0;
  while (done < n) {
    ssize_t w = ::write(fd, data + done, n - done);
    if (w > 0) {
      done += static_cast<size_t>(w);
      wait.restart();
      ready_seen = false;
      continue;
    }
    if (w < 0 && errno == EINTR) continue;
    if (w == 0 || errno == EAGAIN || errno == EWOULDBLOCK) {
      // Some drivers (the parallel port) always poll writable: wait a little instead.
      // A run that stops waits for no byte.
      int limit = wait.write_limit_ms();
      Waited waited = ready_seen ? wait.wait(-1, 0, 20, limit, served)
                                 : wait.wait(fd, POLLOUT, -1, limit, served);
      if (waited == Waited::woken) {
        error = kSinkWaits;
        break;
      }
      if (waited == Waited::timed_out) {
        error = kDeviceTimeout;
        break;
      }
      ready_seen = !ready_seen;
      continue;
    }
    reader_gone = errno == EPIPE;
    error = errno == ENOSPC ? kOutOfPaper : kDeviceIoError;
    break;
  }
  return done;
}

}  // namespace stelvan
