// One printer command as a child process in a process group of its own: started on a
// pipe or on a file, its standard error kept in its report while it runs, waited for,
// and its group ended with SIGTERM and then SIGKILL when the run stops, so that neither
// it nor anything it started is left running.
#pragma once
#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/printer_command.h"
#include "platform/printer_report.h"
#include "platform/printer_wait.h"

namespace stelvan {

class CommandRun {
 public:
  CommandRun(std::vector<std::string> words, std::shared_ptr<PrinterReport> report)
      : words_(std::move(words)), report_(std::move(report)) {}
  ~CommandRun() { stop(); }
  CommandRun(const CommandRun&) = delete;
  CommandRun& operator=(const CommandRun&) = delete;

  // Starts the command, ending one that still runs: on the file input_file, or with -1 on
  // a new pipe whose write end (non-blocking) goes to `input`. 0, or 68 (device
  // unavailable) with the reason in the report.
  int start(int input_file, int& input);
  // True once the command has ended (it then reads nothing more); waits up to wait_ms for
  // that (-1: until it has), so that a command which ends at once is seen before the
  // first write.
  bool ended(int wait_ms = 0);
  // Started and not yet seen to end.
  bool running() const { return pid_ > 0; }
  // It ran and ended with exit status 0 (or was reaped elsewhere, its end unknown).
  bool ended_well() const { return ended_ && ok_; }
  // Waits for the command to end: 0 when it ended well, 57 when not, 24 when it does
  // not end in time (half a second once the run stops), or kSinkWaits.
  int wait_for_end(PrinterWait& wait);
  // Ends a command that still runs, and what it started: SIGTERM to its process group,
  // and SIGKILL when it has not ended after a short grace; then its pipes go.
  void stop();
  // Its standard error, read while the printer is waited for.
  ServedWhileWaiting messages();

 private:
  void note_end(bool ok);
  void take_messages();
  // Ends what is left of the command's process group.
  void end_group();

  std::vector<std::string> words_;
  std::shared_ptr<PrinterReport> report_;
  pid_t pid_ = -1;
  pid_t group_ = -1;  // its process group, until that has been ended
  int messages_fd_ = -1;
  int ended_fd_ = -1;  // a pidfd, readable once it has ended; -1 without
  CommandMessages messages_;
  bool ended_ = false;
  bool ok_ = false;
};

}  // namespace stelvan
