// Printer commands: word splitting, starting, and their standard error.
#include "platform/printer_command.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

// Splits a printer command into words, starts the program they name without a shell, and gathers
// what it says and how it ended. The words from split_command_words() become the argument vector
// of start_command(), whose non-blocking `messages` descriptor is what CommandMessages::take()
// needs to return without waiting. The wait status that the caller collects for the pid goes to
// command_end_text(). The functions share no state.
extern char** environ;

namespace stelvan {

bool split_command_words(std::string_view command, std::vector<std::string>& words,
                         std::string& error) {
  words.clear();
  std::string word;
  bool in_word = false;  // a word has begun (an empty '' is a word too)
  size_t i = 0;
  while (i < command.size()) {
    char ch = command[i++];
    if (ch == ' ' || ch == '\t') {
      if (in_word) words.push_back(word);
      word.clear();
      in_word = false;
    } else if (ch == '\'') {
      size_t close = command.find('\'', i);
      if (close == std::string_view::npos) {
        error = "a ' is not closed";
        return false;
      }
      // Quoted text joins the word under way, so a'b c'd gives the one word "ab cd".
      word.append(command.substr(i, close - i));
      i = close + 1;
      in_word = true;
    } else if (ch == '"') {
      for (;;) {
        if (i >= command.size()) {
          error = "a \" is not closed";
          return false;
        }
        char in = command[i++];
        if (in == '"') break;
        if (in == '\\' && i < command.size() && std::strchr("$`\"\\", command[i]) != nullptr)
          in = command[i++];
        word += in;
      }
      in_word = true;
    } else if (ch == '\\') {
      if (i >= command.size()) {
        error = "a \\ ends the command";
        return false;
      }
      word += command[i++];
      in_word = true;
    } else if (std::strchr("|&;<>()`", ch) != nullptr) {
      error = std::string("the command is not run by a shell: quote the ") + ch +
              " to pass it on as it is";
      return false;
    } else {
      word += ch;
      in_word = true;
    }
  }
  if (in_word) words.push_back(word);
  if (words.empty()) {
    error = "no command after |";
    return false;
  }
  return true;
}

bool CommandMessages::take(int fd) {
  char buf[4096];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    // End of file returns false. An empty pipe that still has a writer gives EAGAIN and returns
    // true; any other error counts as the end.
    if (n <= 0) return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    size_t got = static_cast<size_t>(n);
    // The inner min keeps the unsigned subtraction from wrapping below zero. With 8000 bytes kept
    // and 500 read, 192 are appended and 308 counted as dropped.
    size_t keep = std::min(got, kKept - std::min(kKept, text_.size()));
    text_.append(buf, keep);
    dropped_ += got - keep;
  }
}

int start_command(const std::vector<std::string>& words, StartedCommand& out, int input_file) {
  std::vector<char*> argv;
  argv.reserve(words.size() + 1);
  for (const auto& w : words) argv.push_back(const_cast<char*>(w.c_str()));
  argv.push_back(nullptr);
  int input[2] = {-1, -1};
  int messages[2];
  if (input_file < 0 && ::pipe2(input, O_CLOEXEC) != 0) return errno;
  if (::pipe2(messages, O_CLOEXEC) != 0) {
    int err = errno;
    if (input_file < 0) {
      ::close(input[0]);
      ::close(input[1]);
    }
    return err;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, input_file >= 0 ? input_file : input[0], STDIN_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, messages[1], STDERR_FILENO);
  // The command gets the signals as a program started from a shell has them.
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t none;
  sigemptyset(&none);
  sigset_t pipe_default;
  sigemptyset(&pipe_default);
  sigaddset(&pipe_default, SIGPIPE);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &pipe_default);
  // A process group of its own, so that the command and whatever it starts can be ended
  // together; the terminal's keys (Ctrl+C) reach the program alone, which ends the group.
  posix_spawnattr_setpgroup(&attr, 0);
  posix_spawnattr_setflags(&attr,
                           POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
  pid_t pid = -1;
  int rc = ::posix_spawnp(&pid, argv[0], &actions, &attr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  if (input_file < 0) ::close(input[0]);
  ::close(messages[1]);
  if (rc != 0) {
    if (input_file < 0) ::close(input[1]);
    ::close(messages[0]);
    return rc;
  }
  if (input_file < 0) ::fcntl(input[1], F_SETFL, ::fcntl(input[1], F_GETFL) | O_NONBLOCK);
  ::fcntl(messages[0], F_SETFL, ::fcntl(messages[0], F_GETFL) | O_NONBLOCK);
  out.pid = pid;
  out.input = input[1];
  out.messages = messages[0];
  // Its end can be waited for in poll() beside the keyboard.
  out.ended = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  if (out.ended >= 0) ::fcntl(out.ended, F_SETFD, FD_CLOEXEC);
  return 0;
}

std::string command_end_text(int wait_status) {
  if (WIFEXITED(wait_status)) return "exit status " + std::to_string(WEXITSTATUS(wait_status));
  if (WIFSIGNALED(wait_status)) {
    int sig = WTERMSIG(wait_status);
    const char* name = ::strsignal(sig);
    return "signal " + std::to_string(sig) + (name ? std::string(" (") + name + ")" : "");
  }
  return "wait status " + std::to_string(wait_status);
}

}  // namespace stelvan
