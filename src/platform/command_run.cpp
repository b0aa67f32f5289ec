// A printer command's child process: its start, its end and its standard error.
#include "platform/command_run.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "platform/error_numbers.h"
#include "platform/sink.h"

namespace stelvan {

namespace {

// How long a printer command may take to end by itself once the run stops, and then
// after SIGTERM.
constexpr int kCommandGraceMs = 500;

}  // namespace

int CommandRun::start(int input_file, int& input) {
  stop();
  StartedCommand started;
  if (int err = start_command(words_, started, input_file); err != 0) {
    // Not found on the PATH, not runnable: the search along the PATH cannot tell these
    // apart reliably.
    report_->problem =
        "the printer command " + report_->command + " cannot be started: " + std::strerror(err);
    return kDeviceUnavailable;
  }
  input = started.input;
  pid_ = started.pid;
  group_ = started.pid;
  messages_fd_ = started.messages;
  ended_fd_ = started.ended;
  ended_ = ok_ = false;
  report_->ended.clear();
  return 0;
}

void CommandRun::note_end(bool ok) {
  pid_ = -1;
  ended_ = true;
  ok_ = ok;
  if (ended_fd_ >= 0) ::close(ended_fd_);
  ended_fd_ = -1;
}

bool CommandRun::ended(int wait_ms) {
  using Clock = std::chrono::steady_clock;
  auto deadline = Clock::now() + std::chrono::milliseconds(wait_ms);
  while (pid_ > 0) {
    take_messages();
    int status = 0;
    pid_t r = ::waitpid(pid_, &status, WNOHANG);
    if (r == pid_) {
      note_end(WIFEXITED(status) && WEXITSTATUS(status) == 0);
      take_messages();
      report_->ended = command_end_text(status);
      report_->ended_well = ok_;
      break;
    }
    if (r < 0 && errno != EINTR) {
      // Reaped by someone else (SIGCHLD ignored): how it ended is not known.
      note_end(true);
      break;
    }
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (wait_ms >= 0 && left.count() <= 0) break;
    // The pidfd wakes when the command ends; without one, look again soon.
    int slice = ended_fd_ < 0 ? 2 : wait_ms < 0 ? -1 : static_cast<int>(left.count());
    pollfd p{ended_fd_, POLLIN, 0};
    ::poll(&p, 1, slice);
  }
  return ended_;
}

int CommandRun::wait_for_end(PrinterWait& wait) {
  while (!ended()) {
    // A run that stops gives the command a moment to finish what it has.
    PrinterWait::Waited w =
        wait.wait(ended_fd_, POLLIN, ended_fd_ >= 0 ? -1 : 20,
                  wait.stopped() ? kCommandGraceMs : wait.timeout_ms(), messages());
    if (w == PrinterWait::Waited::woken) return kSinkWaits;
    if (w == PrinterWait::Waited::timed_out && !ended()) return kDeviceTimeout;
  }
  return ok_ ? 0 : kDeviceIoError;
}

void CommandRun::stop() {
  if (pid_ > 0 && !ended()) {
    ::kill(-group_, SIGTERM);
    if (!ended(kCommandGraceMs)) {
      ::kill(-group_, SIGKILL);
      ended(-1);
    }
  }
  end_group();
  if (messages_fd_ >= 0) {
    take_messages();
    if (messages_fd_ >= 0) ::close(messages_fd_);
    messages_fd_ = -1;
  }
}

void CommandRun::end_group() {
  if (group_ <= 0) return;
  // What the command started and left behind is no child of the program: it is asked to
  // end, and killed when it has not gone after the grace.
  if (::kill(-group_, SIGTERM) == 0) {
    using Clock = std::chrono::steady_clock;
    auto deadline = Clock::now() + std::chrono::milliseconds(kCommandGraceMs);
    while (::kill(-group_, 0) == 0 && Clock::now() < deadline) ::poll(nullptr, 0, 5);
    ::kill(-group_, SIGKILL);
  }
  group_ = -1;
}

ServedWhileWaiting CommandRun::messages() {
  return {messages_fd_, [this] { take_messages(); }};
}

void CommandRun::take_messages() {
  if (messages_fd_ < 0) return;
  if (!messages_.take(messages_fd_)) {
    ::close(messages_fd_);  // the command has closed its standard error
    messages_fd_ = -1;
  }
  report_->messages = messages_.text();
  report_->messages_dropped = messages_.dropped();
}

}  // namespace stelvan
