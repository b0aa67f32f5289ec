// Running host programs from tests without a shell, and tmux sessions on a private socket.
#pragma once
#include <string>
#include <vector>

namespace stelvan::test {

struct ProcessResult {
  int status = -1;  // exit status, -1 when it did not exit normally
  std::string out;  // standard output
  std::string err;  // standard error
};

// Runs a program (no shell) with `input` on its standard input and its standard output
// and error captured, or its standard output written to the host file `out_path` when
// that is given; TMUX is left out of the environment so that tests also run from
// inside a tmux session.
ProcessResult run_process(const std::vector<std::string>& args, const std::string& input = "",
                          const std::string& out_path = "");

// A detached tmux session of 80 x 25 on its own socket, killed when the object goes.
class TmuxSession {
 public:
  explicit TmuxSession(const std::vector<std::string>& command);
  ~TmuxSession();
  bool started() const { return started_; }
  void send_keys(const std::vector<std::string>& keys);
  // The pane's text, one line per row.
  std::string capture();
  // The same with the rows scrolled off the top before them.
  std::string capture_with_history();
  // Waits up to timeout_ms until the pane shows `text`.
  bool wait_for(const std::string& text, int timeout_ms = 10000);
  // True when the command in the pane has ended.
  bool ended();
  // The exit status of the ended command (-1 while it runs).
  int exit_status();

 private:
  std::string socket_;
  std::string config_;
  bool started_ = false;
};

}  // namespace stelvan::test
