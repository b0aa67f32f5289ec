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
#include <array>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "platform/drives.h"
#include "platform/error_numbers.h"
#include "platform/printer_command.h"
#include "platform/run_signals.h"
#include "platform/screen.h"
#include "platform/temp_files.h"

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
enum class TargetKind {
  disk_file,
  character_device,
  parallel_port,
  command,
  spooled_command,
  standard_output
};

// How long a printer command may take to end by itself once the run stops, and then
// after SIGTERM.
constexpr int kCommandGraceMs = 500;

// A host file descriptor as a sink. Disk files are written blocking; character devices
// and printer commands without blocking, waiting for them up to the time-out, counted
// from the last byte taken and only while the sink itself waits: a wait that a key or a
// signal breaks off returns kSinkWaits, and the caller calls again after serving it. A
// printer command's standard error is read while it runs and kept in its report; one
// that has died is started again at the retry, with the bytes not yet sent. A spooled
// command gets the whole document in a file once it is complete. A disk file that
// replaces another is written beside it and renamed over it at the end.
class HostSink : public Sink {
 public:
  HostSink(int fd, TargetKind kind, std::string device, char drive, PrinterWaits waits,
           std::shared_ptr<PrinterReport> report)
      : fd_(fd),
        kind_(kind),
        device_(std::move(device)),
        drive_(drive),
        waits_(std::move(waits)),
        report_(std::move(report)) {}
  ~HostSink() override { close(); }
  HostSink(const HostSink&) = delete;
  HostSink& operator=(const HostSink&) = delete;

  // The command behind the sink, and its words for starting it again.
  void set_command(std::vector<std::string> words, const StartedCommand& started) {
    words_ = std::move(words);
    adopt(started);
  }
  // The file is a replacement of final_path: renamed over it at the end.
  void set_replacement(std::string temp_path, std::string final_path) {
    temp_path_ = std::move(temp_path);
    final_path_ = std::move(final_path);
  }

  size_t write(const char* data, size_t n, int& error) override {
    error = 0;
    if (kind_ == TargetKind::command && restart_) {
      // The printer switched off and on: a new command takes the bytes not yet sent.
      error = start_again(-1);
      if (error != 0) {
        note_failure(error);
        return 0;
      }
    }
    if (fd_ < 0) {
      error = kDeviceIoError;
      return 0;
    }
    bool blocking = kind_ == TargetKind::disk_file || kind_ == TargetKind::spooled_command ||
                    kind_ == TargetKind::standard_output;
    size_t done = blocking ? write_file(data, n, error) : write_waiting(data, n, error);
    if (error != 0 && error != kSinkWaits) failed(error);
    return done;
  }

  int end() override {
    int error = 0;
    if (kind_ == TargetKind::disk_file && !temp_path_.empty()) {
      if (!renamed_) {
        if (::fsync(fd_) != 0 && errno != EINVAL) error = kDeviceIoError;
        if (error == 0 && ::rename(temp_path_.c_str(), final_path_.c_str()) != 0)
          error = host_file_error(errno);
        renamed_ = error == 0;
      }
    } else if (kind_ == TargetKind::command) {
      // The command sees the end of the listing; then it is waited for.
      if (fd_ >= 0) ::close(fd_);
      fd_ = -1;
      error = wait_for_end();
    } else if (kind_ == TargetKind::spooled_command) {
      if (child_ <= 0 && !(child_ended_ && child_ok_)) {
        // The document, from its first byte, to a command started for it.
        ::lseek(fd_, 0, SEEK_SET);
        error = start_again(fd_);
      }
      if (error == 0) error = wait_for_end();
    }
    if (error != 0 && error != kSinkWaits) failed(error);
    return error;
  }

  int close() override {
    int error = 0;
    if (fd_ >= 0) {
      if (::close(fd_) != 0 && errno == EIO) error = kDeviceIoError;
      fd_ = -1;
    }
    end_command();
    if (!temp_path_.empty() && !renamed_) ::unlink(temp_path_.c_str());
    temp_path_.clear();
    if (error != 0) note_failure(error);
    return error;
  }

  void stop_waiting() override {
    stop_ = true;
    waited_ms_ = 0;
  }

  std::optional<DeviceFailure> failure() const override { return failure_; }

  // True once the printer command has ended (it then reads nothing more); waits up to
  // wait_ms for that (-1: until it has), so that a command which ends at once is seen
  // before the first write.
  bool command_ended(int wait_ms = 0) {
    using Clock = std::chrono::steady_clock;
    auto deadline = Clock::now() + std::chrono::milliseconds(wait_ms);
    while (child_ > 0) {
      take_messages();
      int status = 0;
      pid_t r = ::waitpid(child_, &status, WNOHANG);
      if (r == child_) {
        note_end(true, WIFEXITED(status) && WEXITSTATUS(status) == 0);
        take_messages();
        if (report_) {
          report_->ended = command_end_text(status);
          report_->ended_well = child_ok_;
        }
        break;
      }
      if (r < 0 && errno != EINTR) {
        // Reaped by someone else (SIGCHLD ignored): how it ended is not known.
        note_end(true, true);
        break;
      }
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
      if (wait_ms >= 0 && left.count() <= 0) break;
      // The pidfd wakes when the command ends; without one, look again soon.
      int slice = ended_fd_ < 0 ? 2 : wait_ms < 0 ? -1 : static_cast<int>(left.count());
      pollfd p{ended_fd_, POLLIN, 0};
      ::poll(&p, 1, slice);
    }
    return child_ended_;
  }

 private:
  enum class Waited { ready, woken, timed_out };

  void adopt(const StartedCommand& started) {
    if (started.input >= 0) fd_ = started.input;
    child_ = started.pid;
    messages_fd_ = started.messages;
    ended_fd_ = started.ended;
    child_ended_ = child_ok_ = restart_ = false;
    waited_ms_ = 0;
  }

  void note_end(bool ended, bool ok) {
    child_ = -1;
    child_ended_ = ended;
    child_ok_ = ok;
    if (ended_fd_ >= 0) ::close(ended_fd_);
    ended_fd_ = -1;
  }

  // Starts the command again (on the file input_file, or on a new pipe); 0 or 68.
  int start_again(int input_file) {
    end_command();
    if (kind_ == TargetKind::command && fd_ >= 0) ::close(fd_);
    if (kind_ == TargetKind::command) fd_ = -1;
    StartedCommand started;
    if (int err = start_command(words_, started, input_file); err != 0) {
      if (report_)
        report_->problem =
            "the printer command " + report_->command + " cannot be started: " + std::strerror(err);
      return kDeviceUnavailable;
    }
    adopt(started);
    if (report_) report_->ended.clear();
    return 0;
  }

  // Waits for the command to end: 0 when it ended well, 57 when not (it did not print;
  // once more at every retry of a raw stream, which cannot be sent again), 24, or
  // kSinkWaits.
  int wait_for_end() {
    while (!command_ended()) {
      // A run that stops gives the command a moment to finish what it has.
      Waited w = wait_printer(ended_fd_, POLLIN, ended_fd_ >= 0 ? -1 : 20,
                              stop_ ? kCommandGraceMs : waits_.timeout_ms);
      if (w == Waited::woken) return kSinkWaits;
      if (w == Waited::timed_out) {
        if (!command_ended()) return kDeviceTimeout;
      }
    }
    return child_ok_ ? 0 : kDeviceIoError;
  }

  // Ends a command that still runs: SIGTERM, and SIGKILL when it has not ended after a
  // short grace; then its pipes go.
  void end_command() {
    if (child_ > 0 && !command_ended()) {
      ::kill(child_, SIGTERM);
      if (!command_ended(kCommandGraceMs)) {
        ::kill(child_, SIGKILL);
        command_ended(-1);
      }
    }
    if (messages_fd_ >= 0) {
      take_messages();
      if (messages_fd_ >= 0) ::close(messages_fd_);
      messages_fd_ = -1;
    }
  }

  // Waits for the printer (events on fd; the command's messages are read meanwhile), at
  // most until limit_ms have been waited since the printer last took a byte, or for
  // slice_ms (then ready); a wake descriptor that becomes readable breaks the wait off.
  Waited wait_printer(int fd, short events, int slice_ms, int limit_ms) {
    using Clock = std::chrono::steady_clock;
    for (;;) {
      int left = limit_ms - waited_ms_;
      if (left <= 0) return Waited::timed_out;
      std::array<pollfd, 4> p{};
      size_t n = 0;
      p[n++] = {fd, events, 0};
      p[n++] = {messages_fd_, POLLIN, 0};
      for (int wake : waits_.wake_fds)
        if (n < p.size()) p[n++] = {wake, POLLIN, 0};
      int timeout = slice_ms >= 0 ? std::min(left, slice_ms) : left;
      auto start = Clock::now();
      int r = ::poll(p.data(), n, timeout);
      waited_ms_ += static_cast<int>(
          std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
      if (r < 0 && errno != EINTR) return Waited::ready;  // the write tells what is wrong
      if (r <= 0) {
        if (slice_ms >= 0 && waited_ms_ < limit_ms) return Waited::ready;
        continue;
      }
      if (p[1].revents != 0) take_messages();
      for (size_t i = 2; i < n; ++i) {
        if (p[i].revents == 0) continue;
        if (p[i].fd == signal_wake_fd()) drain_signal_wakes();
        return Waited::woken;
      }
      if (p[0].revents != 0) return Waited::ready;
    }
  }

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
    // A printer command that has ended cannot take the listing.
    if (kind_ == TargetKind::command && command_ended()) {
      restart_ = true;
      error = kDeviceIoError;
      return 0;
    }
    // A pipe or FIFO whose reader has gone fails the write instead of ending the program.
    SigpipeHold hold;
    bool ready_seen = false;  // poll said writable, yet the write would block
    size_t done = 0;
    while (done < n) {
      ssize_t w = ::write(fd_, data + done, n - done);
      if (w > 0) {
        done += static_cast<size_t>(w);
        waited_ms_ = 0;
        ready_seen = false;
        continue;
      }
      if (w < 0 && errno == EINTR) continue;
      if (w == 0 || errno == EAGAIN || errno == EWOULDBLOCK) {
        // Some drivers (the parallel port) always poll writable: wait a little instead.
        // A run that stops waits for no byte.
        int limit = stop_ ? 0 : waits_.timeout_ms;
        Waited waited =
            ready_seen ? wait_printer(-1, 0, 20, limit) : wait_printer(fd_, POLLOUT, -1, limit);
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
      if (kind_ == TargetKind::command && errno == EPIPE) restart_ = true;
      error = errno == ENOSPC ? kOutOfPaper : kDeviceIoError;
      break;
    }
    if (error != 0 && error != kSinkWaits && kind_ == TargetKind::parallel_port) {
      int status = 0;
      if (::ioctl(fd_, LPGETSTATUS, &status) == 0) {
        int from_status = parallel_status_error(status);
        if (from_status != 0) error = from_status;
      }
    }
    return done;
  }

  // A failure reported: the retry that may follow waits the whole time-out again.
  void failed(int error) {
    waited_ms_ = 0;
    note_failure(error);
  }

  void note_failure(int error) {
    failure_ = kind_ == TargetKind::disk_file ? disk_failure(drive_, error)
                                              : character_device_failure(device_, error);
  }

  int fd_;
  TargetKind kind_;
  std::string device_;
  char drive_;
  PrinterWaits waits_;
  std::shared_ptr<PrinterReport> report_;
  int waited_ms_ = 0;  // waited for the printer since it last took a byte
  bool stop_ = false;
  // A printer command
  std::vector<std::string> words_;
  pid_t child_ = -1;
  int messages_fd_ = -1;
  int ended_fd_ = -1;
  CommandMessages messages_;
  bool child_ended_ = false;
  bool child_ok_ = false;
  bool restart_ = false;  // it has died: the next write starts it again
  // A disk file that replaces another
  std::string temp_path_;
  std::string final_path_;
  bool renamed_ = false;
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

char drive_of_host(Drives& drives, const std::string& host_path) {
  std::string dos = drives.dos_path_for_host(host_path);
  return dos.empty() ? drives.current_drive() : dos[0];
}

OpenedSink open_command(const std::string& device, const std::string& command,
                        const PrinterWaits& waits, const std::shared_ptr<PrinterReport>& report,
                        bool spool) {
  std::vector<std::string> words;
  std::string problem;
  report->command = "\"" + command + "\"";
  if (!split_command_words(command, words, problem)) {
    report->problem = "the printer command " + report->command + ": " + problem;
    return OpenedSink::failed(kDeviceUnavailable,
                              character_device_failure(device, kDeviceUnavailable));
  }
  if (spool) {
    // The document is kept in a file of its own until it is complete, as a print spooler
    // does; the command is started on it then.
    int fd = create_spool_file();
    if (fd < 0) {
      report->problem =
          std::string("no spool file for the printer command: ") + std::strerror(errno);
      return OpenedSink::failed(kDeviceUnavailable,
                                character_device_failure(device, kDeviceUnavailable));
    }
    report->where = "the command " + report->command;
    report->opened = true;
    auto sink =
        std::make_unique<HostSink>(fd, TargetKind::spooled_command, device, 0, waits, report);
    sink->set_command(std::move(words), StartedCommand{});
    return OpenedSink::opened(std::move(sink));
  }
  StartedCommand started;
  if (int err = start_command(words, started); err != 0) {
    // Not found on the PATH, not runnable: the search along the PATH cannot tell these
    // apart reliably.
    report->problem =
        "the printer command " + report->command + " cannot be started: " + std::strerror(err);
    return OpenedSink::failed(kDeviceUnavailable,
                              character_device_failure(device, kDeviceUnavailable));
  }
  report->where = "the command " + report->command;
  report->opened = true;
  auto sink = std::make_unique<HostSink>(-1, TargetKind::command, device, 0, waits, report);
  sink->set_command(std::move(words), started);
  // A command that ends at once (a wrong printer name, say) shows at the first write.
  sink->command_ended(50);
  return OpenedSink::opened(std::move(sink));
}

}  // namespace

OpenedSink open_disk_file(const std::string& host_path, char drive,
                          const std::shared_ptr<PrinterReport>& report, bool replacement) {
  std::string temp;
  int fd = replacement ? create_beside(host_path, temp)
                       : ::open(host_path.c_str(),
                                O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0666);
  if (fd < 0) {
    // A file printer in a folder that does not exist: the folder is what is missing. A
    // full disk is out of paper, as when writing.
    int error = errno == ENOENT                      ? kPathNotFound
                : errno == ENOSPC || errno == EDQUOT ? kOutOfPaper
                                                     : host_file_error(errno);
    if (error == kDiskFull || error == kOutOfPaper)
      return OpenedSink::failed(error, disk_failure(drive, error));
    return OpenedSink::failed(error);
  }
  char full[PATH_MAX];
  report->where = ::realpath(host_path.c_str(), full) ? full : host_path;
  if (replacement && ::realpath(temp.c_str(), full)) {
    // The file does not exist yet: its folder's full path and its name.
    std::string real = full;
    report->where = real.substr(0, real.find_last_of('/') + 1) +
                    host_path.substr(host_path.find_last_of('/') + 1);
  }
  report->opened = true;
  auto sink =
      std::make_unique<HostSink>(fd, TargetKind::disk_file, "", drive, PrinterWaits{}, report);
  if (replacement) sink->set_replacement(temp, host_path);
  return OpenedSink::opened(std::move(sink));
}

OpenedSink open_destination(const std::string& device, const std::string& target, Drives& drives,
                            const PrinterWaits& waits, const std::shared_ptr<PrinterReport>& report,
                            bool whole_document) {
  if (!target.empty() && target[0] == '|')
    return open_command(device, target.substr(1), waits, report, whole_document);
  if (target == "-") {
    int fd = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0);
    if (fd < 0)
      return OpenedSink::failed(kDeviceUnavailable,
                                character_device_failure(device, kDeviceUnavailable));
    report->where = "standard output";
    report->opened = true;
    return OpenedSink::opened(
        std::make_unique<HostSink>(fd, TargetKind::standard_output, device, 0, waits, report));
  }
  struct stat st {};
  if (::stat(target.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return OpenedSink::failed(kAccessError);
    if (S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode)) {
      int fd = ::open(target.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
      if (fd < 0) {
        int error = device_open_error(errno);
        return OpenedSink::failed(error, character_device_failure(device, error));
      }
      TargetKind kind = S_ISCHR(st.st_mode) && major(st.st_rdev) == LP_MAJOR
                            ? TargetKind::parallel_port
                            : TargetKind::character_device;
      report->where = "the device " + target;
      report->opened = true;
      return OpenedSink::opened(std::make_unique<HostSink>(fd, kind, device, 0, waits, report));
    }
  } else if (target.rfind("/dev/", 0) == 0) {
    // A device that is not there is not made into a file.
    return OpenedSink::failed(kDeviceUnavailable,
                              character_device_failure(device, kDeviceUnavailable));
  }
  return open_disk_file(target, drive_of_host(drives, target), report, whole_document);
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
