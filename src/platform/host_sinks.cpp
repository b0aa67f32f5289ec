// Host sinks: files written blocking, character devices and printer commands written
// without blocking up to the device time-out, and the screen device.
#include "platform/host_sinks.h"

#include <fcntl.h>
#include <linux/lp.h>
#include <linux/major.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "platform/drives.h"
#include "platform/error_numbers.h"
#include "platform/printer_command.h"
#include "platform/screen.h"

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

// Standard output is written blocking, as a file: its reader (a pager, a pipe) may take
// its time.
enum class TargetKind { disk_file, character_device, parallel_port, command, standard_output };

// A host file descriptor as a sink. Disk files are written blocking; character devices
// and printer commands without blocking, waiting for them up to the time-out. A printer
// command's standard error is read while it runs and kept in its report.
class HostSink : public Sink {
 public:
  HostSink(int fd, TargetKind kind, std::string device, char drive, int timeout_ms,
           std::shared_ptr<PrinterReport> report, StartedCommand command = {})
      : fd_(fd),
        kind_(kind),
        device_(std::move(device)),
        drive_(drive),
        timeout_ms_(timeout_ms),
        report_(std::move(report)),
        child_(command.pid),
        messages_fd_(command.messages) {}
  ~HostSink() override { close(); }
  HostSink(const HostSink&) = delete;
  HostSink& operator=(const HostSink&) = delete;

  size_t write(const char* data, size_t n, int& error) override {
    error = 0;
    if (fd_ < 0) {
      error = kDeviceIoError;
      return 0;
    }
    size_t done = kind_ == TargetKind::disk_file || kind_ == TargetKind::standard_output
                      ? write_file(data, n, error)
                      : write_waiting(data, n, error);
    if (error != 0) note_failure(error);
    return done;
  }

  int close() override {
    int error = 0;
    if (fd_ >= 0) {
      if (::close(fd_) != 0 && errno == EIO) error = kDeviceIoError;
      fd_ = -1;
    }
    // The command sees the end of the listing; its messages are read until it ends.
    while (child_ > 0) command_ended(100);
    if (child_ended_ && !child_ok_) error = kDeviceIoError;  // it did not print
    if (messages_fd_ >= 0) {
      ::close(messages_fd_);
      messages_fd_ = -1;
    }
    if (error != 0) note_failure(error);
    return error;
  }

  std::optional<DeviceFailure> failure() const override { return failure_; }

  // True once the printer command has ended (it then reads nothing more); waits up to
  // wait_ms for that, so that a command which ends at once is seen before the first write.
  bool command_ended(int wait_ms = 0) {
    using Clock = std::chrono::steady_clock;
    auto deadline = Clock::now() + std::chrono::milliseconds(wait_ms);
    while (child_ > 0) {
      take_messages();
      int status = 0;
      pid_t r = ::waitpid(child_, &status, WNOHANG);
      if (r == child_) {
        child_ = -1;
        child_ended_ = true;
        child_ok_ = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        take_messages();
        if (report_) {
          report_->ended = command_end_text(status);
          report_->ended_well = child_ok_;
        }
        break;
      }
      if (r < 0 && errno != EINTR) {
        // Reaped by someone else (SIGCHLD ignored): how it ended is not known.
        child_ = -1;
        child_ended_ = child_ok_ = true;
        break;
      }
      if (Clock::now() >= deadline) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return child_ended_;
  }

 private:
  void take_messages() {
    if (messages_fd_ < 0) return;
    if (!messages_.take(messages_fd_)) {
      ::close(messages_fd_);  // the command has closed its standard error
      messages_fd_ = -1;
    }
    if (report_) {
      report_->messages = messages_.text();
      report_->messages_dropped = messages_.dropped();
    }
  }

  size_t write_file(const char* data, size_t n, int& error) {
    size_t done = 0;
    while (done < n) {
      ssize_t w = ::write(fd_, data + done, n - done);
      if (w > 0) {
        done += static_cast<size_t>(w);
        continue;
      }
      if (w < 0 && errno == EINTR) continue;
      // A full disk is the file printer's paper running out: once space is freed, the
      // rest can be sent.
      error = (w < 0 && (errno == ENOSPC || errno == EDQUOT)) ? kOutOfPaper
              : (w < 0 && errno == EFBIG)                     ? kDiskFull
                                                              : kDeviceIoError;
      break;
    }
    return done;
  }

  size_t write_waiting(const char* data, size_t n, int& error) {
    using Clock = std::chrono::steady_clock;
    // A printer command that has ended cannot take the listing.
    if (kind_ == TargetKind::command && command_ended()) {
      error = kDeviceIoError;
      return 0;
    }
    // A pipe or FIFO whose reader has gone fails the write instead of ending the program.
    SigpipeHold hold;
    auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms_);
    bool ready_seen = false;  // poll said writable, yet the write would block
    size_t done = 0;
    while (done < n) {
      ssize_t w = ::write(fd_, data + done, n - done);
      if (w > 0) {
        done += static_cast<size_t>(w);
        deadline = Clock::now() + std::chrono::milliseconds(timeout_ms_);
        ready_seen = false;
        continue;
      }
      if (w < 0 && errno == EINTR) continue;
      if (w == 0 || errno == EAGAIN || errno == EWOULDBLOCK) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) {
          error = kDeviceTimeout;
          break;
        }
        if (ready_seen) {
          // Some drivers (the parallel port) always poll writable: wait a little instead.
          std::this_thread::sleep_for(std::min(left, std::chrono::milliseconds(20)));
          ready_seen = false;
          continue;
        }
        // A command that fills its standard error while the listing waits is read too,
        // so that neither side waits for the other.
        pollfd p[2] = {{fd_, POLLOUT, 0}, {messages_fd_, POLLIN, 0}};
        int r = ::poll(p, messages_fd_ >= 0 ? 2 : 1, static_cast<int>(left.count()));
        if (r < 0 && errno == EINTR) continue;
        if (r == 0) {
          error = kDeviceTimeout;
          break;
        }
        if (messages_fd_ >= 0 && p[1].revents != 0) take_messages();
        ready_seen = p[0].revents != 0;
        continue;
      }
      error = errno == ENOSPC ? kOutOfPaper : kDeviceIoError;
      break;
    }
    if (error != 0 && kind_ == TargetKind::parallel_port) {
      int status = 0;
      if (::ioctl(fd_, LPGETSTATUS, &status) == 0) {
        int from_status = parallel_status_error(status);
        if (from_status != 0) error = from_status;
      }
    }
    return done;
  }

  void note_failure(int error) {
    failure_ = kind_ == TargetKind::disk_file ? disk_failure(drive_, error)
                                              : character_device_failure(device_, error);
  }

  int fd_;
  TargetKind kind_;
  std::string device_;
  char drive_;
  int timeout_ms_;
  std::shared_ptr<PrinterReport> report_;
  pid_t child_;
  int messages_fd_;
  CommandMessages messages_;
  bool child_ended_ = false;
  bool child_ok_ = false;
  std::optional<DeviceFailure> failure_;
};

// The screen device: bytes go to the active page; CR, CR LF and LF end a line.
class ScreenSink : public Sink {
 public:
  explicit ScreenSink(Screen& screen) : screen_(screen) {}
  size_t write(const char* data, size_t n, int& error) override {
    error = 0;
    size_t start = 0;
    for (size_t i = 0; i < n; ++i) {
      char ch = data[i];
      if (ch != '\r' && ch != '\n') {
        after_cr_ = false;
        continue;
      }
      screen_.write(std::string_view(data + start, i - start));
      start = i + 1;
      if (ch == '\n' && after_cr_) {
        after_cr_ = false;
        continue;
      }
      screen_.line_end();
      after_cr_ = ch == '\r';
    }
    screen_.write(std::string_view(data + start, n - start));
    return n;
  }
  bool is_screen() const override { return true; }

 private:
  Screen& screen_;
  bool after_cr_ = false;
};

OpenedSink failed(int error, std::optional<DeviceFailure> failure = std::nullopt) {
  OpenedSink o;
  o.error = error;
  o.failure = std::move(failure);
  return o;
}

OpenedSink opened(std::unique_ptr<Sink> sink) {
  OpenedSink o;
  o.sink = std::move(sink);
  return o;
}

char drive_of_host(Drives& drives, const std::string& host_path) {
  std::string dos = drives.dos_path_for_host(host_path);
  return dos.empty() ? drives.current_drive() : dos[0];
}

OpenedSink open_command(const std::string& device, const std::string& command, int timeout_ms,
                        const std::shared_ptr<PrinterReport>& report) {
  std::vector<std::string> words;
  std::string problem;
  report->command = "\"" + command + "\"";
  if (!split_command_words(command, words, problem)) {
    report->problem = "the printer command " + report->command + ": " + problem;
    return failed(kDeviceUnavailable, character_device_failure(device, kDeviceUnavailable));
  }
  StartedCommand started;
  if (int err = start_command(words, started); err != 0) {
    // Not found on the PATH, not runnable: the search along the PATH cannot tell these
    // apart reliably.
    report->problem =
        "the printer command " + report->command + " cannot be started: " + std::strerror(err);
    return failed(kDeviceUnavailable, character_device_failure(device, kDeviceUnavailable));
  }
  report->where = "the command " + report->command;
  report->opened = true;
  auto sink = std::make_unique<HostSink>(started.input, TargetKind::command, device, 0, timeout_ms,
                                         report, started);
  // A command that ends at once (a wrong printer name, say) shows at the first write.
  sink->command_ended(50);
  return opened(std::move(sink));
}

}  // namespace

OpenedSink open_disk_file(const std::string& host_path, char drive, int timeout_ms,
                          const std::shared_ptr<PrinterReport>& report) {
  int fd = ::open(host_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0666);
  if (fd < 0) {
    // A file printer in a folder that does not exist: the folder is what is missing. A
    // full disk is out of paper, as when writing.
    int error = errno == ENOENT                      ? kPathNotFound
                : errno == ENOSPC || errno == EDQUOT ? kOutOfPaper
                                                     : host_file_error(errno);
    if (error == kDiskFull || error == kOutOfPaper)
      return failed(error, disk_failure(drive, error));
    return failed(error);
  }
  char full[PATH_MAX];
  report->where = ::realpath(host_path.c_str(), full) ? full : host_path;
  report->opened = true;
  return opened(
      std::make_unique<HostSink>(fd, TargetKind::disk_file, "", drive, timeout_ms, report));
}

OpenedSink open_destination(const std::string& device, const std::string& target, Drives& drives,
                            int timeout_ms, const std::shared_ptr<PrinterReport>& report) {
  if (!target.empty() && target[0] == '|')
    return open_command(device, target.substr(1), timeout_ms, report);
  if (target == "-") {
    int fd = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0);
    if (fd < 0)
      return failed(kDeviceUnavailable, character_device_failure(device, kDeviceUnavailable));
    report->where = "standard output";
    report->opened = true;
    return opened(
        std::make_unique<HostSink>(fd, TargetKind::standard_output, device, 0, timeout_ms, report));
  }
  struct stat st {};
  if (::stat(target.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return failed(kAccessError);
    if (S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode)) {
      int fd = ::open(target.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
      if (fd < 0) {
        int error = device_open_error(errno);
        return failed(error, character_device_failure(device, error));
      }
      TargetKind kind = S_ISCHR(st.st_mode) && major(st.st_rdev) == LP_MAJOR
                            ? TargetKind::parallel_port
                            : TargetKind::character_device;
      report->where = "the device " + target;
      report->opened = true;
      return opened(std::make_unique<HostSink>(fd, kind, device, 0, timeout_ms, report));
    }
  } else if (target.rfind("/dev/", 0) == 0) {
    // A device that is not there is not made into a file.
    return failed(kDeviceUnavailable, character_device_failure(device, kDeviceUnavailable));
  }
  return open_disk_file(target, drive_of_host(drives, target), timeout_ms, report);
}
std::string parallel_port_device(int n) {
  std::string port = "/dev/lp" + std::to_string(n);
  struct stat st {};
  if (::stat(port.c_str(), &st) == 0 && S_ISCHR(st.st_mode) && ::access(port.c_str(), W_OK) == 0)
    return port;
  return "";
}

std::unique_ptr<Sink> screen_sink(Screen& screen) {
  return std::make_unique<ScreenSink>(screen);
}

}  // namespace stelvan
