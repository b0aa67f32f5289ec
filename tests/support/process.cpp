// Host processes and tmux sessions for the tests that run the real program.
#include "support/process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <thread>

extern char** environ;

namespace stelvan::test {

ProcessResult run_process(const std::vector<std::string>& args) {
  ProcessResult result;
  int fds[2];
  if (::pipe(fds) != 0) return result;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  posix_spawn_file_actions_addclose(&actions, fds[1]);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (char** e = environ; *e != nullptr; ++e)
    if (std::strncmp(*e, "TMUX=", 5) != 0 && std::strncmp(*e, "TMUX_PANE=", 10) != 0)
      envp.push_back(*e);
  envp.push_back(nullptr);
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  ::close(fds[1]);
  if (rc == 0) {
    char buf[4096];
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;)
      result.out.append(buf, static_cast<size_t>(n));
    int status = 0;
    ::waitpid(pid, &status, 0);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  ::close(fds[0]);
  return result;
}

TmuxSession::TmuxSession(const std::vector<std::string>& command) {
  socket_ = "stelvan-test-" + std::to_string(::getpid()) + "-" +
            std::to_string(std::chrono::steady_clock::now().time_since_epoch().count());
  std::vector<std::string> args = {"tmux", "-L", socket_, "-f", "/dev/null", "new-session",
                                   "-d",   "-x", "80",    "-y", "25"};
  args.insert(args.end(), command.begin(), command.end());
  started_ = run_process(args).status == 0;
  if (started_) run_process({"tmux", "-L", socket_, "set-option", "-g", "remain-on-exit", "on"});
}

TmuxSession::~TmuxSession() {
  run_process({"tmux", "-L", socket_, "kill-server"});
}

void TmuxSession::send_keys(const std::vector<std::string>& keys) {
  std::vector<std::string> args = {"tmux", "-L", socket_, "send-keys"};
  args.insert(args.end(), keys.begin(), keys.end());
  run_process(args);
}

std::string TmuxSession::capture() {
  return run_process({"tmux", "-L", socket_, "capture-pane", "-p"}).out;
}

bool TmuxSession::wait_for(const std::string& text, int timeout_ms) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (std::chrono::steady_clock::now() < end) {
    if (capture().find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

bool TmuxSession::ended() {
  return run_process({"tmux", "-L", socket_, "display-message", "-p", "#{pane_dead}"}).out == "1\n";
}

}  // namespace stelvan::test
