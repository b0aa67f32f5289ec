// Where the bytes of an output channel go: a host file, device or command, the screen,
// a rendered printer or a test's capturing printer.
#pragma once
#include <cstddef>
#include <memory>
#include <optional>

#include "platform/device_failure.h"

namespace stelvan {

class Sink {
 public:
  virtual ~Sink() = default;
  // Writes up to n bytes; returns how many went out. On a failure sets error to the
  // error number (24 no answer, 27 out of paper, 57 input/output error, 61 disk full).
  virtual size_t write(const char* data, size_t n, int& error) = 0;
  // Sends on what the sink has taken but still holds (a rendered printer's finished
  // pages); 0 or an error number.
  virtual int send_held() { return 0; }
  // Completes what the sink makes (a rendered printer's document) and sends it on; 0 or
  // an error number, after which ending again sends what is still held.
  virtual int end() { return 0; }
  // 0 or an error number.
  virtual int close() { return 0; }
  // True for the screen device, which refuses a line width.
  virtual bool is_screen() const { return false; }
  // The operating system's report of the last failed write or close, when the sink
  // knows one; otherwise the channel describes the failure from its device name.
  virtual std::optional<DeviceFailure> failure() const { return std::nullopt; }
};

// A sink opened, or the error (and the device's report of it) that kept it from opening.
struct OpenedSink {
  int error = 0;
  std::unique_ptr<Sink> sink;
  std::optional<DeviceFailure> failure;
};

}  // namespace stelvan
