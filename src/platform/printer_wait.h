// How a host printer is waited for: the device time-out, counted from the last byte the
// printer took and only while the sink itself waits, the descriptors that break a wait
// off, and the write that does not block.
#pragma once
#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

namespace stelvan {

// How host printers wait: a character device or printer command that takes no byte for
// timeout_ms fails with 24 (device time-out); a wake descriptor that becomes readable
// (the keyboard, the signal pipe) breaks a wait off with kSinkWaits.
struct PrinterWaits {
  int timeout_ms = 10000;
  std::vector<int> wake_fds;
};

// A descriptor served while the printer is waited for (a printer command's standard
// error), and what reads it.
struct ServedWhileWaiting {
  int fd = -1;
  std::function<void()> read;
};

// The waiting of one printer.
class PrinterWait {
 public:
  enum class Waited { ready, woken, timed_out };

  explicit PrinterWait(PrinterWaits waits) : waits_(std::move(waits)) {}

  // Waits for events on fd, at most until limit_ms have been waited since the printer
  // last took a byte, or for slice_ms (then ready); a wake descriptor that becomes
  // readable breaks the wait off. `served` is read meanwhile.
  Waited wait(int fd, short events, int slice_ms, int limit_ms,
              const ServedWhileWaiting& served = {});
  // How long a write may wait: the time-out, or nothing once the run stops.
  int write_limit_ms() const { return stopped_ ? 0 : waits_.timeout_ms; }
  int timeout_ms() const { return waits_.timeout_ms; }
  bool stopped() const { return stopped_; }
  // The printer took a byte, or a failure was reported: the time-out starts again.
  void restart() { waited_ms_ = 0; }
  // A descriptor whose queued bytes (a printer command's pipe) tell how far behind the
  // printer is: whenever they go down, the printer has taken bytes and the time-out
  // starts again, so a printer that keeps taking bytes, however slowly, is never timed
  // out. -1 for none.
  void watch_fill(int fd) { fill_fd_ = fd; }
  // The run ends: nothing waits for the printer from now on.
  void stop() {
    stopped_ = true;
    waited_ms_ = 0;
  }

 private:
  PrinterWaits waits_;
  int waited_ms_ = 0;  // waited for the printer since it last took a byte
  int fill_fd_ = -1;
  bool stopped_ = false;
};

// The bytes queued in a pipe (either end) that its reader has not yet taken; 0 for a
// descriptor that cannot tell.
size_t queued_bytes(int fd);

// Writes to a descriptor opened without blocking (a device, a FIFO, a printer command's
// pipe), waiting for the printer while it takes nothing; returns the bytes sent. A
// failure sets error (24, 27, 57 or kSinkWaits); reader_gone tells a pipe or FIFO whose
// reader has gone, which fails the write instead of ending the program.
size_t write_waiting(int fd, const char* data, size_t n, PrinterWait& wait, int& error,
                     bool& reader_gone, const ServedWhileWaiting& served = {});

}  // namespace stelvan
