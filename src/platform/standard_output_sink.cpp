// The standard output printer: a copy of descriptor 1, written blocking.
#include "platform/standard_output_sink.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/error_numbers.h"
#include "platform/file_sink.h"

namespace stelvan {

namespace {

class StandardOutputSink : public Sink {
 public:
  StandardOutputSink(int fd, std::string device) : fd_(fd), device_(std::move(device)) {}
  ~StandardOutputSink() override { close(); }
  StandardOutputSink(const StandardOutputSink&) = delete;
  StandardOutputSink& operator=(const StandardOutputSink&) = delete;

  size_t write(const char* data, size_t n, int& error) override {
    size_t done = write_to_file(fd_, data, n, error);
    if (error != 0) failure_ = character_device_failure(device_, error);
    return done;
  }

  int close() override {
    int error = close_descriptor(fd_);
    if (error != 0) failure_ = character_device_failure(device_, error);
    return error;
  }

  std::optional<DeviceFailure> failure() const override { return failure_; }

 private:
  int fd_;
  std::string device_;
  std::optional<DeviceFailure> failure_;
};

}  // namespace

OpenedSink open_standard_output_sink(const std::string& device,
                                     const std::shared_ptr<PrinterReport>& report) {
  int fd = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0);
  if (fd < 0)
    return OpenedSink::failed(kDeviceUnavailable,
                              character_device_failure(device, kDeviceUnavailable));
  report->where = "standard output";
  report->opened = true;
  return OpenedSink::opened(std::make_unique<StandardOutputSink>(fd, device));
}

}  // namespace stelvan
