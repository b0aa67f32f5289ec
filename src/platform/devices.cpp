// Output devices on the host: printer ports as host character devices, printer files
// or printer commands, the screen device, plain files; and the buffered output channel.
#include "platform/devices.h"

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

#include "platform/ascii_case.h"
#include "platform/drives.h"
#include "platform/error_numbers.h"
#include "platform/host_paths.h"
#include "platform/printer_command.h"
#include "platform/rendered_printer.h"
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

Devices::Opened failed(int error, std::optional<DeviceFailure> failure = std::nullopt) {
  Devices::Opened o;
  o.error = error;
  o.failure = std::move(failure);
  return o;
}

Devices::Opened opened(std::unique_ptr<Sink> sink) {
  Devices::Opened o;
  o.sink = std::move(sink);
  return o;
}

char drive_of_host(Drives& drives, const std::string& host_path) {
  std::string dos = drives.dos_path_for_host(host_path);
  return dos.empty() ? drives.current_drive() : dos[0];
}

Devices::Opened open_disk_file(const std::string& host_path, char drive, int timeout_ms,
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

Devices::Opened open_command(const std::string& device, const std::string& command, int timeout_ms,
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

// A target without its form: "|command", a host character device, or a file.
Devices::Opened open_destination(const std::string& device, const std::string& target,
                                 Drives& drives, int timeout_ms,
                                 const std::shared_ptr<PrinterReport>& report) {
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

// The form a target asks for ("pdf:" or "text:" before the destination), and the
// destination; nullopt for the raw stream.
struct RenderedTarget {
  bool pdf = false;
  std::string destination;
};

std::optional<RenderedTarget> rendered_target(const std::string& target) {
  for (const char* prefix : {"pdf:", "text:"}) {
    std::string_view p = prefix;
    if (target.compare(0, p.size(), p) == 0)
      return RenderedTarget{p == "pdf:", target.substr(p.size())};
  }
  return std::nullopt;
}

}  // namespace

std::string Devices::target_problem(const std::string& target) {
  std::string destination = target;
  if (auto rendered = rendered_target(target)) {
    destination = rendered->destination;
    if (destination.empty()) return "nothing after " + target;
  }
  std::vector<std::string> words;
  std::string problem;
  if (!destination.empty() && destination[0] == '|' &&
      !split_command_words(std::string_view(destination).substr(1), words, problem))
    return problem;
  return "";
}

Devices::Opened Devices::open_target(const std::string& device, const std::string& target,
                                     Drives& drives, const PaperSetup& paper) {
  auto report = std::make_shared<PrinterReport>();
  report->device = device;
  reports_.push_back(report);
  auto rendered = rendered_target(target);
  if (!rendered) return open_destination(device, target, drives, device_timeout_ms_, report);
  std::unique_ptr<PdfDocument> pdf;
  if (rendered->pdf) {
    pdf = PdfDocument::start(paper, report->problem);
    if (!pdf)
      return failed(kDeviceUnavailable, character_device_failure(device, kDeviceUnavailable));
  }
  Opened dest = open_destination(device, rendered->destination, drives, device_timeout_ms_, report);
  if (dest.error != 0) return dest;
  return opened(rendered_printer(paper.page_length, std::move(pdf), std::move(dest.sink), report));
}

DeviceFailure character_device_failure(std::string_view device, int error) {
  DeviceFailure f;
  f.name = std::string(device.substr(0, 8));
  f.name.resize(8, ' ');
  uint16_t low = 0x0C;
  switch (error) {
    case kOutOfPaper:
      low = 0x09;
      break;
    case kDeviceIoError:
      low = 0x0A;
      break;
    case kDeviceTimeout:
    case kDeviceUnavailable:
      low = 0x02;
      break;
    default:
      break;
  }
  f.code = static_cast<uint16_t>(0x8000 | low);
  return f;
}

DeviceFailure disk_failure(char drive, int error) {
  DeviceFailure f;
  f.name = std::string(1, upper_ascii(drive)) + ":";
  f.code = error == kDiskNotReady ? 0x02 : 0x0C;
  return f;
}

int parallel_status_error(int status) {
  // Out of paper first, then an input/output error, then no answer.
  if (status & LP_POUTPA) return kOutOfPaper;
  if (!(status & LP_PERRORP)) return kDeviceIoError;  // the error line is active low
  if (!(status & LP_PSELECD)) return kDeviceTimeout;  // off line
  if (!(status & LP_PBUSY)) return kDeviceTimeout;    // the bit reads 1 while not busy
  return 0;
}

bool Devices::map(std::string_view device, const std::string& target) {
  std::string name = device_of(device);
  if (name.empty()) return false;
  targets_[name] = target;
  factories_.erase(name);
  return true;
}

void Devices::map_sink(std::string_view device, std::function<std::unique_ptr<Sink>()> factory) {
  std::string name = device_of(device);
  if (name.empty()) return;
  factories_[name] = std::move(factory);
  targets_.erase(name);
}

std::string Devices::device_of(std::string_view name) {
  std::string s = upper_ascii(name);
  if (!s.empty() && s.back() == ':') s.pop_back();
  static const char* const kNames[] = {"LPT1", "LPT2", "LPT3", "COM1",
                                       "COM2", "COM3", "COM4", "SCRN"};
  for (const char* known : kNames)
    if (s == known) return s;
  return "";
}

Devices::Opened Devices::open(std::string_view name, Drives& drives, Screen& screen,
                              const PaperSetup& paper) {
  std::string device = device_of(name);
  if (device.empty()) {
    // A plain file on a DOS drive, created or emptied.
    char drive = name.size() >= 2 && name[1] == ':' ? upper_ascii(name[0]) : drives.current_drive();
    Drives::Resolved r = drives.resolve_new(name);
    if (r.error == kDiskNotReady) return failed(r.error, disk_failure(drive, r.error));
    if (r.error != 0) return failed(r.error);
    auto report = std::make_shared<PrinterReport>();
    report->device = std::string(name);
    reports_.push_back(report);
    return open_disk_file(r.host_path, drive, device_timeout_ms_, report);
  }
  if (auto f = factories_.find(device); f != factories_.end()) return opened(f->second());
  if (auto t = targets_.find(device); t != targets_.end())
    return open_target(device, t->second, drives, paper);
  if (device == "SCRN") return opened(std::make_unique<ScreenSink>(screen));
  if (device.rfind("LPT", 0) == 0) {
    std::string port = "/dev/lp" + std::to_string(device[3] - '1');
    struct stat st {};
    if (::stat(port.c_str(), &st) == 0 && S_ISCHR(st.st_mode) && ::access(port.c_str(), W_OK) == 0)
      return open_target(device, port, drives, paper);
  }
  return open_target(device, join_host(start_folder_, device + ".PRN"), drives, paper);
}

void OutputChannel::attach(std::unique_ptr<Sink> sink, std::string device) {
  discard();
  sink_ = std::move(sink);
  device_ = std::move(device);
  failure_.reset();
}

int OutputChannel::set_width(int) {
  return sink_ && sink_->is_screen() ? 5 : 0;
}

void OutputChannel::note_failure(int error) {
  failure_ = sink_->failure();
  std::string device = Devices::device_of(device_);
  if (!failure_ && !device.empty()) failure_ = character_device_failure(device, error);
}

int OutputChannel::flush() {
  if (!sink_) return 0;
  // What the sink still holds goes first, so that nothing overtakes it.
  if (int error = sink_->send_held(); error != 0) {
    note_failure(error);
    return error;
  }
  while (sent_ < buffer_.size()) {
    size_t left = buffer_.size() - sent_;
    int error = 0;
    size_t n = std::min(sink_->write(buffer_.data() + sent_, left, error), left);
    sent_ += n;
    if (error == 0 && n == 0) error = kDeviceIoError;
    if (error != 0) {
      note_failure(error);
      // Dropping the sent part only once it outweighs the rest keeps repeated partial
      // sends linear in the number of bytes.
      if (sent_ >= buffer_.size() - sent_) {
        buffer_.erase(0, sent_);
        sent_ = 0;
      }
      return error;
    }
  }
  buffer_.clear();
  sent_ = 0;
  return 0;
}

int OutputChannel::close() {
  if (!sink_) return 0;
  int error = flush();
  if (error != 0) return error;
  error = sink_->end();
  if (error != 0) {
    note_failure(error);
    return error;
  }
  error = sink_->close();
  if (error != 0) note_failure(error);
  sink_.reset();
  buffer_.clear();
  sent_ = 0;
  return error;
}

void OutputChannel::discard() {
  if (sink_) sink_->close();
  sink_.reset();
  buffer_.clear();
  sent_ = 0;
}

}  // namespace stelvan
