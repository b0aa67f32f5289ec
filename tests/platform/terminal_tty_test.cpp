// The real terminal inside tmux: this test binary runs its own probe (TerminalProbe) in a
// detached tmux pane, reads the pane back, types keys into it, resizes it, and checks the
// terminal is given back when the probe ends. On a pseudo-terminal: the kitty protocol
// query and flags, and the way out through a fatal signal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/screen.h"
#include "platform/terminal.h"
#include "support/process.h"

namespace stelvan {
namespace {

using test::has;

constexpr const char* kProbeTest = "TerminalProbe.DrawsAndReadsKeys";

std::string own_path() {
  char buf[PATH_MAX];
  ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  return n > 0 ? std::string(buf, static_cast<size_t>(n)) : "";
}

std::string pane_row(const std::string& pane, int row) {
  size_t start = 0;
  for (int r = 1; r < row; ++r) {
    start = pane.find('\n', start);
    if (start == std::string::npos) return "";
    ++start;
  }
  return pane.substr(start, pane.find('\n', start) - start);
}

TEST(TerminalTmux, DrawsReadsKeysAndGivesTheTerminalBack) {
  if (test::run_process({"tmux", "-V"}).status != 0) GTEST_SKIP() << "tmux is not installed";
  test::TmuxSession tmux({"env", "STELVAN_PROBE=1", "LANG=C.UTF-8", "ASAN_OPTIONS=detect_leaks=0",
                          own_path(), std::string("--gtest_filter=") + kProbeTest},
                         "set -g status off\n"
                         "set -g default-terminal screen\n"
                         "set -g escape-time 10\n");
  ASSERT_TRUE(tmux.started()) << "tmux new-session failed";

  std::string pane;
  ASSERT_TRUE(tmux.wait_until([](const std::string& p) { return has(p, "Stelvan probe"); }, pane))
      << pane;
  EXPECT_EQ(tmux.format("#{alternate_on}"), "1");
  EXPECT_EQ(pane_row(pane, 3), "┌──┐") << pane;
  EXPECT_EQ(pane_row(pane, 4), "│┼┼│") << pane;
  EXPECT_EQ(pane_row(pane, 5), "└──┘") << pane;
  // Bright yellow on red: an 8-colour terminal shows the bright colour in bold.
  std::string coloured = tmux.tmux({"capture-pane", "-p", "-e"}).out;
  size_t at = coloured.find("yellow on red");
  ASSERT_NE(at, std::string::npos);
  std::string before = coloured.substr(coloured.rfind('\n', at) + 1, at);
  EXPECT_TRUE(has(before, "33") && has(before, "41")) << before;

  struct KeyCase {
    std::vector<std::string> send;
    const char* shown;
  };
  const KeyCase keys[] = {
      {{"Up"}, "key ch=0 scan=72 shift=0 lock=0 break=0"},
      {{"Escape"}, "key ch=27 scan=1 shift=0 lock=0 break=0"},
      {{"F12"}, "key ch=0 scan=70 shift=0 lock=1 break=0"},
      {{"End"}, "key ch=0 scan=79 shift=0 lock=0 break=0"},
      {{"IC"}, "key ch=0 scan=82 shift=0 lock=0 break=0"},
      {{"C-c"}, "key ch=0 scan=0 shift=0 lock=0 break=1"},
      {{"-l", "é"}, "key ch=130 scan=0 shift=0 lock=0 break=0"},
      {{"Enter"}, "key ch=13 scan=28 shift=0 lock=0 break=0"},
  };
  for (const KeyCase& k : keys) {
    std::vector<std::string> args = {"send-keys"};
    args.insert(args.end(), k.send.begin(), k.send.end());
    ASSERT_EQ(tmux.tmux(args).status, 0);
    EXPECT_TRUE(tmux.wait_until([&](const std::string& p) { return has(p, k.shown); }, pane))
        << k.send.back() << "\n"
        << pane;
  }

  // Too small a window shows the notice; the full size draws the page again.
  ASSERT_EQ(tmux.tmux({"resize-window", "-x", "60", "-y", "20"}).status, 0);
  EXPECT_TRUE(tmux.wait_until(
      [](const std::string& p) {
        return has(p, "Please make the window at least 80 columns by 25 rows") &&
               !has(p, "Stelvan probe");
      },
      pane))
      << pane;
  ASSERT_EQ(tmux.tmux({"resize-window", "-x", "80", "-y", "25"}).status, 0);
  EXPECT_TRUE(tmux.wait_until(
      [](const std::string& p) { return has(p, "Stelvan probe") && has(p, "│┼┼│"); }, pane))
      << pane;

  ASSERT_EQ(tmux.tmux({"send-keys", "q"}).status, 0);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (tmux.format("#{pane_dead}") != "1" && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  ASSERT_EQ(tmux.format("#{pane_dead}"), "1");
  pane = tmux.capture();
  EXPECT_EQ(tmux.format("#{alternate_on}"), "0");
  EXPECT_TRUE(has(pane, "probe restored: yes")) << pane;
  EXPECT_TRUE(has(pane, "[  PASSED  ] 1 test")) << pane;
  EXPECT_FALSE(has(pane, "Stelvan probe")) << pane;
}

// Runs only inside the pane of the test above: takes the terminal over, draws a page,
// shows each key read, and ends on q.
TEST(TerminalProbe, DrawsAndReadsKeys) {
  const char* probe = std::getenv("STELVAN_PROBE");
  if (probe == nullptr || std::string(probe) != "1") GTEST_SKIP() << "run by TerminalTmux";
  struct termios before {};
  ASSERT_EQ(::tcgetattr(STDIN_FILENO, &before), 0);

  std::unique_ptr<Terminal> terminal = Terminal::start();
  ASSERT_TRUE(terminal);
  std::unique_ptr<KeySource> keys = terminal->key_source();
  EXPECT_TRUE(keys->interactive());

  Screen screen;
  screen.set_colors(7, 0, 0);
  screen.clear();
  screen.write("Stelvan probe");
  screen.locate(3, 1);
  screen.write("\xDA\xC4\xC4\xBF");
  screen.locate(4, 1);
  screen.write("\xB3\xC5\xC5\xB3");
  screen.locate(5, 1);
  screen.write("\xC0\xC4\xC4\xD9");
  screen.set_colors(14, 4, 0);
  screen.locate(7, 1);
  screen.write("yellow on red");
  screen.set_colors(7, 0, 0);
  terminal->render(screen);

  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < deadline) {
    auto key = keys->read(50);
    terminal->render(screen);
    if (!key) continue;
    if (key->ch == 'q' || key->end_of_input) break;
    char line[81];
    std::snprintf(line, sizeof line, "key ch=%d scan=%d shift=%d lock=%d break=%d", key->ch,
                  key->scan, key->shift, key->lock_key ? 1 : 0, key->ctrl_break ? 1 : 0);
    screen.locate(10, 1);
    screen.write(std::string(line) + std::string(80 - std::strlen(line), ' '));
    terminal->render(screen);
  }
  terminal->stop();
  terminal->stop();  // a second stop does nothing

  struct termios after {};
  ASSERT_EQ(::tcgetattr(STDIN_FILENO, &after), 0);
  bool same = before.c_iflag == after.c_iflag && before.c_oflag == after.c_oflag &&
              before.c_lflag == after.c_lflag && before.c_cflag == after.c_cflag &&
              std::memcmp(before.c_cc, after.c_cc, sizeof before.c_cc) == 0;
  std::printf("probe restored: %s\n", same ? "yes" : "no");
  std::fflush(stdout);
  EXPECT_TRUE(same);
}

// What a child process that took over a pseudo-terminal wrote to it and read from it.
struct PtyRun {
  std::string output;  // every byte the child wrote to the terminal
  std::string key;     // the key the child read, as "ch=.. scan=.. lock=.."
  std::string left;    // what the child's input still held once it had given it back
  int wait_status = 0;
  bool echo_restored = false;
};

enum class PtyEnd { stop, sigterm, sigpipe };

// Runs Terminal::start in a child on a new pseudo-terminal (TERM=xterm). The parent plays
// the terminal: it answers the protocol query with `reply` once it arrives, then types
// `typed` once the child is set up, and collects the output until the child is gone. A
// while after the keyboard flags are popped it sends `late` (key reports still on their
// way), then the answer to a device attributes query.
PtyRun run_on_pty(const std::string& reply, const std::string& typed, PtyEnd end,
                  const std::string& late = "") {
  PtyRun r;
  int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  EXPECT_GE(master, 0);
  if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) return r;
  std::string slave_name = ::ptsname(master);
  int report[2];
  if (::pipe(report) != 0) return r;
  pid_t pid = ::fork();
  if (pid == 0) {
    ::close(master);
    ::close(report[0]);
    ::setsid();
    int slave = ::open(slave_name.c_str(), O_RDWR);
    ::dup2(slave, STDIN_FILENO);
    ::dup2(slave, STDOUT_FILENO);
    ::setenv("TERM", "xterm", 1);
    ::setenv("LANG", "C.UTF-8", 1);
    std::unique_ptr<Terminal> t = Terminal::start();
    std::string line = "no terminal";
    if (t) {
      auto keys = t->key_source();
      auto k = keys->read(5000);
      char buf[64];
      std::snprintf(buf, sizeof buf, "ch=%d scan=%d lock=%d", k ? k->ch : -1, k ? k->scan : -1,
                    k && k->lock_key ? 1 : 0);
      line = buf;
    }
    ssize_t ignored = ::write(report[1], line.data(), line.size());
    (void)ignored;
    if (t && end != PtyEnd::stop) ::raise(end == PtyEnd::sigterm ? SIGTERM : SIGPIPE);
    if (t) t->stop();
    // What is left for the shell: read without waiting for a line end.
    struct termios given_back {};
    ::tcgetattr(STDIN_FILENO, &given_back);
    struct termios modes = given_back;
    modes.c_lflag &= ~static_cast<tcflag_t>(ICANON);
    modes.c_cc[VMIN] = 0;
    modes.c_cc[VTIME] = 0;
    ::tcsetattr(STDIN_FILENO, TCSANOW, &modes);
    std::string left = "\n";
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(400);
    while (std::chrono::steady_clock::now() < until) {
      struct pollfd p {
        STDIN_FILENO, POLLIN, 0
      };
      char buf[256];
      if (::poll(&p, 1, 50) > 0)
        for (ssize_t n; (n = ::read(STDIN_FILENO, buf, sizeof buf)) > 0;)
          left.append(buf, static_cast<size_t>(n));
    }
    ::tcsetattr(STDIN_FILENO, TCSANOW, &given_back);
    ignored = ::write(report[1], left.data(), left.size());
    ::close(report[1]);
    ::_exit(0);
  }
  ::close(report[1]);
  bool replied = false;
  bool sent = false;
  bool late_sent = late.empty();
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  bool child_done = false;
  while (std::chrono::steady_clock::now() < deadline) {
    struct pollfd p {};
    p.fd = master;
    p.events = POLLIN;
    if (::poll(&p, 1, 50) > 0) {
      char buf[1024];
      ssize_t n = ::read(master, buf, sizeof buf);
      if (n > 0) r.output.append(buf, static_cast<size_t>(n));
      if (n <= 0 && child_done) break;
    } else if (child_done) {
      break;
    }
    if (!replied && has(r.output, "\x1b[?u\x1b[c")) {
      ssize_t ignored = ::write(master, reply.data(), reply.size());
      (void)ignored;
      replied = true;
    }
    // Typed once the query is over: the child waits for a key by then.
    if (replied && !sent) {
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      ssize_t ignored = ::write(master, typed.data(), typed.size());
      (void)ignored;
      sent = true;
    }
    if (sent && !late_sent && has(r.output, "\x1b[<u")) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      const std::string answer = late + "\x1b[?62;22c";
      ssize_t ignored = ::write(master, answer.data(), answer.size());
      (void)ignored;
      late_sent = true;
    }
    if (!child_done && ::waitpid(pid, &r.wait_status, WNOHANG) == pid) child_done = true;
  }
  if (!child_done) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &r.wait_status, 0);
  }
  char buf[256];
  for (ssize_t n; (n = ::read(report[0], buf, sizeof buf)) > 0;) r.key.append(buf, n);
  ::close(report[0]);
  if (size_t at = r.key.find('\n'); at != std::string::npos) {
    r.left = r.key.substr(at + 1);
    r.key.erase(at);
  }
  struct termios modes {};
  int slave = ::open(slave_name.c_str(), O_RDWR | O_NOCTTY);
  if (slave >= 0 && ::tcgetattr(slave, &modes) == 0)
    r.echo_restored = (modes.c_lflag & (ECHO | ICANON | ISIG)) == (ECHO | ICANON | ISIG);
  if (slave >= 0) ::close(slave);
  ::close(master);
  return r;
}

// Position of part in text after from; npos when missing.
size_t find_after(const std::string& text, const std::string& part, size_t from) {
  return from == std::string::npos ? std::string::npos : text.find(part, from);
}

TEST(TerminalPty, KittyProtocolIsPushedAndPopped) {
  PtyRun r = run_on_pty("\x1b[?0u\x1b[?62;22c", "\x1b[57359u", PtyEnd::stop);
  if (r.key == "no terminal") GTEST_SKIP() << "no xterm terminfo entry";
  EXPECT_EQ(r.key, "ch=0 scan=70 lock=1");
  size_t enter = r.output.find("\x1b[?1049h");
  size_t push = find_after(r.output, "\x1b[>13u", enter);
  size_t pop = find_after(r.output, "\x1b[<u", push);
  size_t leave = find_after(r.output, "\x1b[?1049l", pop);
  EXPECT_NE(leave, std::string::npos) << "alternate screen, push, pop, leave, in this order";
  EXPECT_TRUE(WIFEXITED(r.wait_status));
  EXPECT_TRUE(r.echo_restored);
}

// Key reports that arrive some time after the flags are popped (a release of the last key
// pressed) are read up to the answer of the query sent after the pop and dropped: none
// is left for the shell.
TEST(TerminalPty, KeyReportsOnTheirWayAtTheEndAreNotLeftForTheShell) {
  PtyRun r = run_on_pty("\x1b[?0u\x1b[?62;22c", "x", PtyEnd::stop, "\x1b[120;1:3u\x1b[13;1:3u");
  if (r.key == "no terminal") GTEST_SKIP() << "no xterm terminfo entry";
  EXPECT_EQ(r.key, "ch=120 scan=45 lock=0");
  size_t pop = r.output.find("\x1b[<u");
  EXPECT_NE(find_after(r.output, "\x1b[c", pop), std::string::npos) << "a query after the pop";
  EXPECT_EQ(r.left, "");
  EXPECT_TRUE(r.echo_restored);
}

TEST(TerminalPty, NoKittyProtocolWithoutItsReply) {
  PtyRun r = run_on_pty("\x1b[?62;22c", "\x1b", PtyEnd::stop);
  if (r.key == "no terminal") GTEST_SKIP() << "no xterm terminfo entry";
  EXPECT_EQ(r.key, "ch=27 scan=1 lock=0");
  EXPECT_FALSE(has(r.output, "\x1b[>")) << "no flags pushed";
  EXPECT_FALSE(has(r.output, "\x1b[<u"));
  EXPECT_TRUE(has(r.output, "\x1b[?1049l"));
  EXPECT_TRUE(r.echo_restored);
}

TEST(TerminalPty, FatalSignalGivesTheTerminalBack) {
  // SIGPIPE too: a broken pipe that is not held back must not leave the terminal raw.
  for (auto [end, sig] :
       {std::pair{PtyEnd::sigterm, SIGTERM}, std::pair{PtyEnd::sigpipe, SIGPIPE}}) {
    SCOPED_TRACE(sig);
    PtyRun r = run_on_pty("\x1b[?1u\x1b[?62;22c", "x", end);
    if (r.key == "no terminal") GTEST_SKIP() << "no xterm terminfo entry";
    EXPECT_EQ(r.key, "ch=120 scan=45 lock=0");
    size_t push = r.output.find("\x1b[>13u");
    size_t pop = find_after(r.output, "\x1b[<u", push);
    EXPECT_NE(find_after(r.output, "\x1b[?1049l", pop), std::string::npos);
    ASSERT_TRUE(WIFSIGNALED(r.wait_status)) << "the signal ends the program after the restore";
    EXPECT_EQ(WTERMSIG(r.wait_status), sig);
    EXPECT_TRUE(r.echo_restored);
  }
}

}  // namespace
}  // namespace stelvan
