// Where the bytes of an output channel go: a host file, device or command, the screen,
// a rendered printer or a test's capturing printer.
#pragma once
#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "platform/device_failure.h"

namespace stelvan {

// Where a file's listing begins, for the outline of a rendered document.
struct OutlineMark {
  int level = 1;     // 1 for a file listed on its own, 2 and deeper for its include files
  std::string name;  // the file's name as the listing names it (code page 437)
  // What the mark says: an entry; that the line printed last is a followed include
  // line, to be linked to the entry that comes next (its file's listing); or that the
  // file of the last entry is not listed after all (nothing in it), so it has none.
  enum class Kind { entry, include_link, not_listed };
  Kind kind = Kind::entry;
};

// Not an error: the sink would wait for its printer, and something else wants the
// program meanwhile (a key, a signal). The caller serves it and calls again; what went
// out before is counted, and the time served does not count toward the device time-out.
constexpr int kSinkWaits = -1;

class Sink {
 public:
  virtual ~Sink() = default;
  // Writes up to n bytes; returns how many went out. On a failure sets error to the
  // error number (24 no answer, 27 out of paper, 57 input/output error, 61 disk full),
  // or to kSinkWaits.
  virtual size_t write(const char* data, size_t n, int& error) = 0;
  // Sends on what the sink has taken but still holds (a rendered printer's finished
  // pages); 0, an error number or kSinkWaits.
  virtual int send_held() { return 0; }
  // Completes what the sink makes (a rendered printer's document, a file that replaces
  // another) and sends it on, or waits for a printer command to finish; 0, an error
  // number or kSinkWaits, after which ending again goes on from there.
  virtual int end() { return 0; }
  // The next byte written begins a file's listing: a rendered printer notes it in its
  // document's outline at the page that byte falls on; other sinks ignore it.
  virtual void mark(const OutlineMark&) {}
  // Releases the sink: a document never ended is dropped, a printer command still
  // running is ended. 0 or an error number.
  virtual int close() { return 0; }
  // From now on the sink does not wait for its printer (the run is ending): what the
  // printer does not take at once fails with 24.
  virtual void stop_waiting() {}
  // Bytes the sink has taken that its printer has not yet (a printer command's pipe);
  // nullopt when the printer takes something else (a rendered printer's document).
  virtual std::optional<size_t> in_flight() const { return 0; }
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

  static OpenedSink failed(int error, std::optional<DeviceFailure> failure = std::nullopt) {
    return {error, nullptr, std::move(failure)};
  }
  static OpenedSink opened(std::unique_ptr<Sink> sink) { return {0, std::move(sink), {}}; }
};

}  // namespace stelvan
