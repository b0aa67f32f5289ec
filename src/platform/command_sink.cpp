// The command printer: the raw stream through a pipe to a printer command.
#include "platform/command_sink.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/command_run.h"
#include "platform/error_numbers.h"
#include "platform/file_sink.h"

namespace stelvan {

namespace {

// How long a command that no longer reads may take to end by itself (to write out what
// it has read) before it is ended.
constexpr int kClosingGraceMs = 500;

// A reader of the pipe whose write end is `fd`, opened through /proc without blocking;
// -1 where that cannot be done.
int open_pipe_reader(int fd) {
  std::string path = "/proc/self/fd/" + std::to_string(fd);
  return ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
}

class CommandSink : public Sink {
 public:
  CommandSink(std::string device, std::vector<std::string> words, PrinterWaits waits,
              std::shared_ptr<PrinterReport> report)
      : device_(std::move(device)),
        run_(std::move(words), report),
        wait_(std::move(waits)),
        report_(std::move(report)) {}
  ~CommandSink() override { close(); }
  CommandSink(const CommandSink&) = delete;
  CommandSink& operator=(const CommandSink&) = delete;

  // 0, or 68 when it cannot be started.
  int start() {
    close_input();
    wait_.restart();
    restart_ = false;
    int error = run_.start(-1, fd_);
    wait_.watch_fill(fd_);
    return error;
  }

  // True once the command has ended; waits up to wait_ms for that.
  bool ended(int wait_ms) { return run_.ended(wait_ms); }

  // The bytes a command that died had not read go first to the one started for them,
  // which happens only at a retry: once the run stops, no command is started again.
  int send_held() override {
    if (!restart_) return 0;
    int error = 0;
    if (wait_.stopped()) {
      error = kDeviceIoError;
    } else if (error = start(); error == 0) {
      // Should this one die too, what it leaves unread comes before the rest.
      std::string held = std::move(held_);
      held_.clear();
      size_t done = send(held.data(), held.size(), error);
      held_.append(held, done);
      report_->cut_short = !held_.empty();
      return error;
    }
    failure_ = character_device_failure(device_, error);
    return error;
  }

  size_t write(const char* data, size_t n, int& error) override {
    error = send_held();
    if (error != 0) return 0;
    return send(data, n, error);
  }

  // The command sees the end of the listing; then it is waited for. One that ends before
  // it has read all is a failure, as one that fails; the second is not sent again.
  int end() override {
    if (int error = send_held(); error != 0) return error;
    // The command's progress is still watched once it has been given the end, through a
    // reader of the pipe of the program's own (the command sees the end all the same).
    if (fd_ >= 0) fill_fd_ = open_pipe_reader(fd_);
    close_input();
    wait_.watch_fill(fill_fd_);
    int error = run_.wait_for_end(wait_);
    if (error == kSinkWaits) return error;
    if (error != kDeviceTimeout && queued_bytes(fill_fd_) > 0) {
      take_unread(fill_fd_);
      error = kDeviceIoError;
    }
    if (error != 0) failed(error);
    return error;
  }

  int close() override {
    if (queued_bytes(fd_ >= 0 ? fd_ : fill_fd_) > 0) report_->cut_short = true;
    int error = close_input();
    close_fill();
    run_.stop();
    if (error != 0) failure_ = character_device_failure(device_, error);
    return error;
  }

  // Bytes taken that the printer has not: those in the pipe and those held for a retry.
  std::optional<size_t> in_flight() const override {
    return queued_bytes(fd_ >= 0 ? fd_ : fill_fd_) + held_.size();
  }

  void stop_waiting() override { wait_.stop(); }

  std::optional<DeviceFailure> failure() const override { return failure_; }

 private:
  size_t send(const char* data, size_t n, int& error) {
    error = 0;
    if (fd_ < 0) {
      error = kDeviceIoError;
      return 0;
    }
    size_t done = 0;
    bool reader_gone = run_.ended();
    if (reader_gone) {
      // A printer command that has ended cannot take the listing.
      error = kDeviceIoError;
    } else {
      done = write_waiting(fd_, data, n, wait_, error, reader_gone, run_.messages());
    }
    if (reader_gone) {
      // Whatever it started is ended too, and the bytes it left in the pipe are kept for
      // the command started again at a retry.
      run_.ended(kClosingGraceMs);
      run_.stop();
      take_unread(open_pipe_reader(fd_));
      close_input();
    }
    if (error != 0 && error != kSinkWaits) failed(error);
    return done;
  }
  // Moves what the pipe still holds into held_ and closes the reader.
  void take_unread(int reader) {
    if (reader >= 0) {
      char buf[65536];
      ssize_t n;
      while ((n = ::read(reader, buf, sizeof buf)) > 0) held_.append(buf, static_cast<size_t>(n));
      if (reader != fill_fd_) ::close(reader);
    }
    close_fill();
    restart_ = true;
    if (!held_.empty()) report_->cut_short = true;
  }
  int close_input() {
    int error = close_descriptor(fd_);
    wait_.watch_fill(-1);
    return error;
  }
  void close_fill() {
    if (fill_fd_ >= 0) ::close(fill_fd_);
    fill_fd_ = -1;
    if (fd_ < 0) wait_.watch_fill(-1);
  }
  // A failure reported: the retry that may follow waits the whole time-out again.
  void failed(int error) {
    wait_.restart();
    failure_ = character_device_failure(device_, error);
  }

  std::string device_;
  CommandRun run_;
  PrinterWait wait_;
  std::shared_ptr<PrinterReport> report_;
  int fd_ = -1;           // the command's standard input
  int fill_fd_ = -1;      // a reader of that pipe once the command has been given the end
  std::string held_;      // bytes a command that died had not read
  bool restart_ = false;  // it has died: a retry starts it again
  std::optional<DeviceFailure> failure_;
};

}  // namespace

OpenedSink open_command_sink(const std::string& device, const std::string& command,
                             std::vector<std::string> words, const PrinterWaits& waits,
                             const std::shared_ptr<PrinterReport>& report) {
  report->command = "\"" + command + "\"";
  auto sink = std::make_unique<CommandSink>(device, std::move(words), waits, report);
  if (int error = sink->start(); error != 0)
    return OpenedSink::failed(error, character_device_failure(device, error));
  report->where = "the command " + report->command;
  report->opened = true;
  // A command that ends at once (a wrong printer name, say) shows at the first write.
  sink->ended(50);
  return OpenedSink::opened(std::move(sink));
}

}  // namespace stelvan
