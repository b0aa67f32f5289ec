// The spool: a document in an unnamed temporary file, handed whole to a printer command.
#include "platform/spool_sink.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/command_run.h"
#include "platform/error_numbers.h"
#include "platform/file_sink.h"
#include "platform/temp_files.h"

namespace stelvan {

namespace {

class SpoolSink : public Sink {
 public:
  SpoolSink(int fd, std::string device, std::vector<std::string> words, PrinterWaits waits,
            std::shared_ptr<PrinterReport> report)
      : fd_(fd),
        device_(std::move(device)),
        run_(std::move(words), report),
        wait_(std::move(waits)),
        report_(std::move(report)) {}
  ~SpoolSink() override { close(); }
  SpoolSink(const SpoolSink&) = delete;
  SpoolSink& operator=(const SpoolSink&) = delete;

  size_t write(const char* data, size_t n, int& error) override {
    size_t done = write_to_file(fd_, data, n, error);
    if (error != 0) failed(error);
    return done;
  }

  // The job: the document, from its first byte, to a command started for it, which is
  // then waited for. A job that failed is handed on again only at a retry; the run that
  // stops after it leaves it failed.
  int end() override {
    int error = 0;
    if (!run_.running() && !run_.ended_well()) {
      if (handed_ && wait_.stopped()) return kDeviceIoError;
      handed_ = true;
      ::lseek(fd_, 0, SEEK_SET);
      int unused = -1;
      error = run_.start(fd_, unused);
    }
    if (error == 0) error = run_.wait_for_end(wait_);
    if (error == kSinkWaits) return error;
    report_->not_printed = error != 0;
    if (error != 0) failed(error);
    return error;
  }

  int close() override {
    int error = close_descriptor(fd_);
    run_.stop();
    if (error != 0) failure_ = character_device_failure(device_, error);
    return error;
  }

  void stop_waiting() override { wait_.stop(); }

  std::optional<DeviceFailure> failure() const override { return failure_; }

 private:
  // A failure reported: the retry that may follow waits the whole time-out again.
  void failed(int error) {
    wait_.restart();
    failure_ = character_device_failure(device_, error);
  }

  int fd_;
  std::string device_;
  CommandRun run_;
  PrinterWait wait_;
  std::shared_ptr<PrinterReport> report_;
  bool handed_ = false;  // the job has been handed to the command at least once
  std::optional<DeviceFailure> failure_;
};

}  // namespace

OpenedSink open_spool_sink(const std::string& device, const std::string& command,
                           std::vector<std::string> words, const PrinterWaits& waits,
                           const std::shared_ptr<PrinterReport>& report) {
  report->command = "\"" + command + "\"";
  int fd = create_spool_file();
  if (fd < 0) {
    report->problem = std::string("no spool file for the printer command: ") + std::strerror(errno);
    return OpenedSink::failed(kDeviceUnavailable,
                              character_device_failure(device, kDeviceUnavailable));
  }
  report->where = "the command " + report->command;
  report->opened = true;
  return OpenedSink::opened(
      std::make_unique<SpoolSink>(fd, device, std::move(words), waits, report));
}

}  // namespace stelvan
