// Running host programs from tests without a shell, and tmux sessions on a private server.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "support/host_files.h"

namespace stelvan::test {

struct ProcessResult {
  int status = -1;  // exit status, -1 when it did not exit normally
  std::string out;  // standard output
  std::string err;  // standard error
};

// Runs a program (no shell) with `input` on its standard input and its standard output
// and error captured, or its standard output written to the host file `out_path` when
// that is given; TMUX is left out of the environment so that tests also run from
// inside a tmux session. With input_stays_open the input does not end while the
// program runs (scripted keys that end stop a run at its next screen that waits).
ProcessResult run_process(const std::vector<std::string>& args, const std::string& input = "",
                          const std::string& out_path = "", bool input_stays_open = false);

// True when `text` holds `part` (a pane's text and what it should show).
bool has(const std::string& text, const std::string& part);

// A detached tmux session of 80 x 25 on a server of its own, whose socket and
// configuration are in a temporary folder; the server is killed and the folder removed
// when the object goes.
class TmuxSession {
 public:
  // `settings`: more lines of the server's configuration.
  explicit TmuxSession(const std::vector<std::string>& command, const std::string& settings = "");
  ~TmuxSession();
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;
  bool started() const { return started_; }
  // Runs a tmux command on the session's server.
  ProcessResult tmux(const std::vector<std::string>& args) const;
  void send_keys(const std::vector<std::string>& keys);
  // The pane's text, one line per row.
  std::string capture();
  // The same with the rows scrolled off the top before them.
  std::string capture_with_history();
  // A tmux format (such as "#{pane_dead}") filled in for the pane, without its line end.
  std::string format(const std::string& f);
  // Captures the pane until it satisfies `ok` (at most timeout_ms); the last capture
  // stays in `pane`.
  bool wait_until(const std::function<bool(const std::string&)>& ok, std::string& pane,
                  int timeout_ms = 10000);
  // Waits up to timeout_ms until the pane shows `text`.
  bool wait_for(const std::string& text, int timeout_ms = 10000);
  // True when the command in the pane has ended.
  bool ended();
  // The exit status of the ended command (-1 while it runs).
  int exit_status();

 private:
  TempFolder folder_;
  bool started_ = false;
};

}  // namespace stelvan::test
