// The device printer: a character device or FIFO opened without blocking.
#include "platform/device_sink.h"

#include <fcntl.h>
#include <linux/lp.h>
#include <linux/major.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>

#include "platform/error_numbers.h"
#include "platform/file_sink.h"

namespace stelvan {

namespace {

// Opening a host character device.
int device_open_error(int err) {
  switch (err) {
    case EACCES:
    case EPERM:
      return kPermissionDenied;
    case ENOSPC:
      return kOutOfPaper;
    case EIO:
      return kDeviceIoError;
    case EMFILE:
    case ENFILE:
      return kTooManyFiles;
    default:
      return kDeviceUnavailable;  // ENOENT, ENXIO, ENODEV, EBUSY
  }
}

class DeviceSink : public Sink {
 public:
  DeviceSink(int fd, bool parallel_port, std::string device, PrinterWaits waits)
      : fd_(fd),
        parallel_port_(parallel_port),
        device_(std::move(device)),
        wait_(std::move(waits)) {}
  ~DeviceSink() override { close(); }
  DeviceSink(const DeviceSink&) = delete;
  DeviceSink& operator=(const DeviceSink&) = delete;

  size_t write(const char* data, size_t n, int& error) override {
    error = 0;
    if (fd_ < 0) {
      error = kDeviceIoError;
      return 0;
    }
    bool reader_gone = false;
    size_t done = write_waiting(fd_, data, n, wait_, error, reader_gone);
    if (error == 0 || error == kSinkWaits) return done;
    if (parallel_port_) {
      // The port's status says more than the write: out of paper, off line.
      int status = 0;
      if (::ioctl(fd_, LPGETSTATUS, &status) == 0) {
        int from_status = parallel_status_error(status);
        if (from_status != 0) error = from_status;
      }
    }
    // A failure reported: the retry that may follow waits the whole time-out again.
    wait_.restart();
    failure_ = character_device_failure(device_, error);
    return done;
  }

  int close() override {
    int error = close_descriptor(fd_);
    if (error != 0) failure_ = character_device_failure(device_, error);
    return error;
  }

  void stop_waiting() override { wait_.stop(); }

  std::optional<DeviceFailure> failure() const override { return failure_; }

 private:
  int fd_;
  bool parallel_port_;  // a /dev/lpN, whose status can be asked
  std::string device_;
  PrinterWait wait_;
  std::optional<DeviceFailure> failure_;
};

}  // namespace

OpenedSink open_device_sink(const std::string& device, const std::string& path,
                            const PrinterWaits& waits,
                            const std::shared_ptr<PrinterReport>& report) {
  int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    int error = device_open_error(errno);
    return OpenedSink::failed(error, character_device_failure(device, error));
  }
  struct stat st {};
  bool parallel_port =
      ::fstat(fd, &st) == 0 && S_ISCHR(st.st_mode) && major(st.st_rdev) == LP_MAJOR;
  report->where = "the device " + path;
  report->opened = true;
  return OpenedSink::opened(std::make_unique<DeviceSink>(fd, parallel_port, device, waits));
}

std::string parallel_port_device(int n) {
  std::string port = "/dev/lp" + std::to_string(n);
  struct stat st {};
  if (::stat(port.c_str(), &st) == 0 && S_ISCHR(st.st_mode) && ::access(port.c_str(), W_OK) == 0)
    return port;
  return "";
}

}  // namespace stelvan
