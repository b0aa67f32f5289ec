// The command printer: the raw stream through a pipe to a printer command.
#include "platform/command_sink.h"

#include <unistd.h>

#include <cerrno>

#include "platform/command_run.h"
#include "platform/error_numbers.h"

namespace stelvan {

namespace {

class CommandSink : public Sink {
 public:
  CommandSink(std::string device, std::vector<std::string> words, PrinterWaits waits,
              const std::shared_ptr<PrinterReport>& report)
      : device_(std::move(device)), run_(std::move(words), report), wait_(std::move(waits)) {}
  ~CommandSink() override { close(); }
  CommandSink(const CommandSink&) = delete;
  CommandSink& operator=(const CommandSink&) = delete;

  // 0, or 68 when it cannot be started.
  int start() {
    close_input();
    wait_.restart();
    restart_ = false;
    return run_.start(-1, fd_);
  }

  // True once the command has ended; waits up to wait_ms for that.
  bool ended(int wait_ms) { return run_.ended(wait_ms); }

  size_t write(const char* data, size_t n, int& error) override {
    error = 0;
    if (restart_) {
      // The printer switched off and on: a new command takes the bytes not yet sent.
      error = start();
      if (error != 0) {
        failure_ = character_device_failure(device_, error);
        return 0;
      }
    }
    if (fd_ < 0) {
      error = kDeviceIoError;
      return 0;
    }
    size_t done = 0;
    if (run_.ended()) {
      // A printer command that has ended cannot take the listing.
      restart_ = true;
      error = kDeviceIoError;
    } else {
      bool reader_gone = false;
      done = write_waiting(fd_, data, n, wait_, error, reader_gone, run_.messages());
      if (reader_gone) restart_ = true;
    }
    if (error != 0 && error != kSinkWaits) failed(error);
    return done;
  }

  // The command sees the end of the listing; then it is waited for. One that failed
  // fails again at every retry: a raw stream cannot be sent again.
  int end() override {
    close_input();
    int error = run_.wait_for_end(wait_);
    if (error != 0 && error != kSinkWaits) failed(error);
    return error;
  }

  int close() override {
    int error = close_input();
    run_.stop();
    if (error != 0) failure_ = character_device_failure(device_, error);
    return error;
  }

  void stop_waiting() override { wait_.stop(); }

  std::optional<DeviceFailure> failure() const override { return failure_; }

 private:
  int close_input() {
    int error = 0;
    if (fd_ >= 0 && ::close(fd_) != 0 && errno == EIO) error = kDeviceIoError;
    fd_ = -1;
    return error;
  }
  // A failure reported: the retry that may follow waits the whole time-out again.
  void failed(int error) {
    wait_.restart();
    failure_ = character_device_failure(device_, error);
  }

  std::string device_;
  CommandRun run_;
  PrinterWait wait_;
  int fd_ = -1;           // the command's standard input
  bool restart_ = false;  // it has died: the next write starts it again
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
