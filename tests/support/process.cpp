// Host processes and tmux sessions for the tests that run the real program.
#include "support/process.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <thread>

extern char** environ;

namespace stelvan::test {

ProcessResult run_process(const std::vector<std::string>& args, const std::string& input,
                          const std::string& out_path, bool input_stays_open) {
  ProcessResult result;
  // The input comes from a file, so that a program that ends without reading it all
  // is no broken pipe here; or from a pipe that stays open until the program has ended
  // (the input written ahead must fit in it).
  int in = -1;
  int held = -1;  // the pipe's write end
  bool written = false;
  if (input_stays_open) {
    int p[2];
    if (::pipe2(p, O_CLOEXEC) != 0) return result;
    in = p[0];
    held = p[1];
    written = ::write(held, input.data(), input.size()) == static_cast<ssize_t>(input.size());
  } else {
    char in_path[] = "/tmp/stelvan-input-XXXXXX";
    in = ::mkstemp(in_path);
    if (in < 0) return result;
    ::unlink(in_path);
    written = ::write(in, input.data(), input.size()) == static_cast<ssize_t>(input.size()) &&
              ::lseek(in, 0, SEEK_SET) == 0;
  }
  int out[2], err[2];
  if (!written || ::pipe(out) != 0) {
    ::close(in);
    if (held >= 0) ::close(held);
    return result;
  }
  if (::pipe(err) != 0) {
    for (int fd : {in, out[0], out[1]}) ::close(fd);
    return result;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in, STDIN_FILENO);
  if (out_path.empty())
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  else
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out_path.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
  for (int fd : {in, out[0], out[1], err[0], err[1]})
    posix_spawn_file_actions_addclose(&actions, fd);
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
  for (int fd : {in, out[1], err[1]}) ::close(fd);
  if (rc == 0) {
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    std::string* sinks[2] = {&result.out, &result.err};
    int open_count = 2;
    while (open_count > 0 && ::poll(fds, 2, -1) > 0) {
      for (int i = 0; i < 2; ++i) {
        if (fds[i].fd < 0 || fds[i].revents == 0) continue;
        char buf[4096];
        ssize_t n = ::read(fds[i].fd, buf, sizeof buf);
        if (n > 0) {
          sinks[i]->append(buf, static_cast<size_t>(n));
        } else {
          fds[i].fd = -1;
          --open_count;
        }
      }
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  ::close(out[0]);
  ::close(err[0]);
  if (held >= 0) ::close(held);
  return result;
}

bool has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

TmuxSession::TmuxSession(const std::vector<std::string>& command, const std::string& settings) {
  if (folder_.path().empty()) return;
  // The pane stays after its command ends, however soon that is, so that what it showed
  // and its exit status can be read.
  std::ofstream(folder_.at("tmux.conf")) << "set-option -g remain-on-exit on\n" << settings;
  std::vector<std::string> args = {"new-session", "-d", "-x", "80", "-y", "25"};
  args.insert(args.end(), command.begin(), command.end());
  started_ = tmux(args).status == 0;
}

TmuxSession::~TmuxSession() {
  // Also when the session did not start: a server may be up all the same.
  if (!folder_.path().empty()) tmux({"kill-server"});
}

ProcessResult TmuxSession::tmux(const std::vector<std::string>& args) const {
  std::vector<std::string> full = {"tmux", "-S", folder_.at("tmux.sock"), "-f",
                                   folder_.at("tmux.conf")};
  full.insert(full.end(), args.begin(), args.end());
  return run_process(full);
}

void TmuxSession::send_keys(const std::vector<std::string>& keys) {
  std::vector<std::string> args = {"send-keys"};
  args.insert(args.end(), keys.begin(), keys.end());
  tmux(args);
}

std::string TmuxSession::capture() {
  return tmux({"capture-pane", "-p"}).out;
}

std::string TmuxSession::capture_with_history() {
  return tmux({"capture-pane", "-p", "-S", "-"}).out;
}

std::string TmuxSession::format(const std::string& f) {
  std::string out = tmux({"display-message", "-p", f}).out;
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

bool TmuxSession::wait_until(const std::function<bool(const std::string&)>& ok, std::string& pane,
                             int timeout_ms) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    pane = capture();
    if (ok(pane)) return true;
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

bool TmuxSession::wait_for(const std::string& text, int timeout_ms) {
  std::string pane;
  return wait_until([&](const std::string& p) { return has(p, text); }, pane, timeout_ms);
}

bool TmuxSession::ended() {
  return format("#{pane_dead}") == "1";
}

int TmuxSession::exit_status() {
  if (!ended()) return -1;
  // The pane can end (its terminal closed) a moment before tmux has the status.
  for (int i = 0; i < 100; ++i) {
    std::string status = format("#{pane_dead_status}");
    if (!status.empty()) return std::stoi(status);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return -1;
}

}  // namespace stelvan::test
