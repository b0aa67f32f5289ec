// The real program on a pseudo-terminal that goes away at each screen that waits and
// while it lists: the pty closed, SIGHUP, and the pty closed with SIGHUP ignored (as under
// nohup), where only the end of the terminal's input is left to notice. Each time the
// program ends as a stop does, within a bound; a document it wrote is complete. Also: a
// terminal for the keys with the screens going elsewhere, and a tmux server that ends.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "support/host_files.h"
#include "support/process.h"

namespace stelvan {
namespace {

using test::has;
using Clock = std::chrono::steady_clock;

enum class HangUp { pty_closed, sighup, pty_closed_sighup_ignored };

const char* name_of(HangUp h) {
  switch (h) {
    case HangUp::pty_closed:
      return "pty closed";
    case HangUp::sighup:
      return "SIGHUP";
    case HangUp::pty_closed_sighup_ignored:
      return "pty closed, SIGHUP ignored";
  }
  return "";
}

// The program started on a new pseudo-terminal (its controlling terminal, as standard
// input and output), standard error to a pipe. The test plays the terminal: it answers
// the device attributes queries, and reads everything the program writes.
class PtyProgram {
 public:
  PtyProgram(const std::vector<std::string>& args, bool ignore_sighup) {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) return;
    std::string slave_name = ::ptsname(master_);
    struct winsize size {};
    size.ws_row = 25;
    size.ws_col = 80;
    ::ioctl(master_, TIOCSWINSZ, &size);
    int err[2];
    if (::pipe2(err, O_CLOEXEC) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::setsid();
      int slave = ::open(slave_name.c_str(), O_RDWR);
      ::dup2(slave, STDIN_FILENO);
      ::dup2(slave, STDOUT_FILENO);
      ::dup2(err[1], STDERR_FILENO);
      if (ignore_sighup) ::signal(SIGHUP, SIG_IGN);
      ::setenv("TERM", "xterm", 1);
      ::setenv("LANG", "C.UTF-8", 1);
      std::vector<char*> argv;
      for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
    ::close(err[1]);
    err_ = err[0];
    ::fcntl(err_, F_SETFL, O_NONBLOCK);
  }
  ~PtyProgram() {
    if (pid_ > 0 && !gone_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    close_pty();
    if (err_ >= 0) ::close(err_);
  }
  bool started() const { return pid_ > 0 && master_ >= 0; }
  pid_t pid() const { return pid_; }

  // Reads what the program wrote for up to ms, answering its queries.
  void serve(int ms) {
    auto end = Clock::now() + std::chrono::milliseconds(ms);
    do {
      if (master_ >= 0) {
        pollfd p{master_, POLLIN, 0};
        if (::poll(&p, 1, 10) > 0) {
          char buf[4096];
          ssize_t n = ::read(master_, buf, sizeof buf);
          if (n > 0) output_.append(buf, static_cast<size_t>(n));
        }
        for (size_t at; (at = output_.find("\x1b[c", answered_)) != std::string::npos;) {
          answered_ = at + 3;
          type("\x1b[?62;22c");
        }
      } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      take_errors();
    } while (Clock::now() < end);
  }
  // Serves the terminal until `ok` holds for its output (at most 15 s).
  bool serve_until(const std::function<bool(const std::string&)>& ok) {
    auto end = Clock::now() + std::chrono::seconds(15);
    while (Clock::now() < end) {
      serve(20);
      if (ok(output_)) return true;
    }
    return false;
  }
  void type(const std::string& keys) {
    if (master_ >= 0) (void)!::write(master_, keys.data(), keys.size());
  }
  void close_pty() {
    if (master_ >= 0) ::close(master_);
    master_ = -1;
  }
  // Waits up to 10 s for the program to end; its exit status, -1 when it did not exit
  // normally, -2 when it is still there.
  int gone_within_bound() {
    auto end = Clock::now() + std::chrono::seconds(10);
    while (Clock::now() < end) {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        gone_ = true;
        take_errors();
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      serve(10);
    }
    return -2;
  }
  const std::string& errors() const { return errors_; }
  const std::string& output() const { return output_; }

 private:
  void take_errors() {
    char buf[4096];
    for (ssize_t n; (n = ::read(err_, buf, sizeof buf)) > 0;)
      errors_.append(buf, static_cast<size_t>(n));
  }

  int master_ = -1;
  int err_ = -1;
  pid_t pid_ = -1;
  bool gone_ = false;
  size_t answered_ = 0;
  std::string output_;
  std::string errors_;
};

// A FIFO as the printer, filled up, so that the program's first write waits for it.
struct FullFifo {
  int read_fd = -1;
  int write_fd = -1;
  explicit FullFifo(const std::string& path) {
    if (::mkfifo(path.c_str(), 0600) != 0) return;
    read_fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    write_fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    const char zeros[512] = {};
    for (size_t chunk : {sizeof zeros, size_t{1}})
      while (write_fd >= 0 && ::write(write_fd, zeros, chunk) > 0) {
      }
  }
  ~FullFifo() {
    for (int fd : {read_fd, write_fd})
      if (fd >= 0) ::close(fd);
  }
};

struct Step {
  std::string shown;  // what the terminal or the screen log shows ...
  std::string keys;   // ... before these keys are typed
};

struct WaitCase {
  const char* name;
  std::vector<std::string> args;
  std::vector<Step> steps;  // the last one's keys are "": the wait where the terminal goes
};

const std::string kInclude = "do You Want To List All Programs";
const std::string kSetup = "Program Setup Screen";
const std::string kNotice = "SET PAPER TO TOP OF FORM";

class HangUpRun : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(dir.empty());
    folder.file("A.BAS", "10 PRINT \"A\"\r\n20 END\r\n");
    folder.file("E.BAS", "10 REM\r\n$INCLUDE NOPE.INC\r\n");
  }
  std::vector<WaitCase> waits() const {
    const std::string a = "/n=c:A.BAS";
    return {
        {"include question", {a}, {{kInclude, ""}}},
        {"setup screen", {a}, {{kInclude, "n\r"}, {kSetup, ""}}},
        {"paper notice", {a}, {{kInclude, "n\r"}, {kSetup, "\r"}, {kNotice, ""}}},
        {"pause screen", {a}, {{kInclude, "n\r"}, {kSetup, "\x1b\r"}, {"Program Is Paused", ""}}},
        {"error report",
         {"/n=c:E.BAS"},
         {{kInclude, "y\r"}, {kSetup, "\r"}, {kNotice, "\r"}, {"FILE NOT FOUND", ""}}},
        {"file finder", {}, {{"Enter Base Drive Letter", ""}}},
        {"printer wait",
         {"--lpt1=" + dir + "/FIFO", a},
         {{kInclude, "n\r"}, {kSetup, "\r"}, {"TURN THE PRINTER ON", ""}}},
        // An endless source into a PDF: the window title shows the listing under way.
        {"listing",
         {"--drive=D:/dev", "--lpt1=pdf:" + dir + "/out.pdf", "/n=d:zero"},
         {{kInclude, "n\r"}, {kSetup, "\r"}, {kNotice, "\r"}, {"\x1b]2;stelvan: d:zero", ""}}},
    };
  }

  test::TempFolder folder;
  const std::string& dir = folder.path();
};

TEST_F(HangUpRun, ATerminalThatGoesAwayEndsTheRunFromEveryWait) {
  const std::string log = dir + "/screen.log";
  for (const WaitCase& w : waits()) {
    for (HangUp h : {HangUp::pty_closed, HangUp::sighup, HangUp::pty_closed_sighup_ignored}) {
      SCOPED_TRACE(std::string(w.name) + ", " + name_of(h));
      std::filesystem::remove(log);
      std::filesystem::remove(dir + "/out.pdf");
      FullFifo fifo(dir + "/FIFO");
      std::vector<std::string> args = {STELVAN_BINARY, "--fixed-clock=1992-09-23T10:15:00",
                                       "--drive=C:" + dir, "--lpt1=" + dir + "/OUT.PRN",
                                       "--screen-log=" + log};
      args.insert(args.end(), w.args.begin(), w.args.end());
      PtyProgram p(args, h == HangUp::pty_closed_sighup_ignored);
      ASSERT_TRUE(p.started());
      for (const Step& s : w.steps) {
        ASSERT_TRUE(p.serve_until([&](const std::string& out) {
          return has(out, s.shown) || has(test::read_file(log), s.shown);
        })) << s.shown
            << "\n"
            << p.output().substr(p.output().size() > 3000 ? p.output().size() - 3000 : 0);
        p.serve(100);
        p.type(s.keys);
      }
      if (h == HangUp::sighup)
        ::kill(p.pid(), SIGHUP);
      else
        p.close_pty();
      EXPECT_EQ(p.gone_within_bound(), 130) << p.errors();
      EXPECT_FALSE(has(p.errors(), "ran out")) << p.errors();
      if (std::string(w.name) == "listing") {
        // Finished where it stood and in place: no hidden temporary left.
        std::string pdf = test::read_file(dir + "/out.pdf");
        EXPECT_EQ(pdf.rfind("%PDF", 0), 0u);
        EXPECT_TRUE(pdf.size() > 6 && pdf.find("%%EOF", pdf.size() - 7) != std::string::npos);
        for (const auto& e : std::filesystem::directory_iterator(dir))
          EXPECT_NE(e.path().filename().string()[0], '.') << "left behind: " << e.path();
        EXPECT_TRUE(has(p.errors(), "stopped before its end")) << p.errors();
      }
      std::filesystem::remove(dir + "/FIFO");
    }
  }
}

// Keys from a terminal, screens to a pipe: nobody would see what the keys answer.
TEST_F(HangUpRun, KeysFromATerminalWithScreensElsewhereAreRefusedAtOnce) {
  int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(master, 0);
  ASSERT_EQ(::grantpt(master), 0);
  ASSERT_EQ(::unlockpt(master), 0);
  int slave = ::open(::ptsname(master), O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(slave, 0);
  int out[2], err[2];
  ASSERT_EQ(::pipe2(out, O_CLOEXEC), 0);
  ASSERT_EQ(::pipe2(err, O_CLOEXEC), 0);
  pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(slave, STDIN_FILENO);
    ::dup2(out[1], STDOUT_FILENO);
    ::dup2(err[1], STDERR_FILENO);
    std::string drive = "--drive=C:" + dir;
    ::execl(STELVAN_BINARY, STELVAN_BINARY, drive.c_str(), "/n=c:A.BAS", nullptr);
    ::_exit(127);
  }
  for (int fd : {slave, out[1], err[1]}) ::close(fd);
  std::string screens, errors;
  char buf[4096];
  for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) > 0;) screens.append(buf, n);
  for (ssize_t n; (n = ::read(err[0], buf, sizeof buf)) > 0;) errors.append(buf, n);
  int status = 0;
  ::waitpid(pid, &status, 0);
  for (int fd : {master, out[0], err[0]}) ::close(fd);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 2);
  EXPECT_EQ(errors,
            "stelvan: standard output is not a terminal, so the screens cannot be shown; use "
            "-o TARGET for a listing without screens\n");
  EXPECT_EQ(screens, "");
}

// The tmux server killed under the program at the setup screen: the program is gone.
TEST_F(HangUpRun, AKilledTmuxServerLeavesNoProgramBehind) {
  if (test::run_process({"tmux", "-V"}).status != 0) GTEST_SKIP() << "no tmux";
  test::TmuxSession tmux({"env", "TERM=xterm-256color", STELVAN_BINARY,
                          "--fixed-clock=1992-09-23T10:15:00", "--drive=C:" + dir,
                          "--lpt1=" + dir + "/OUT.PRN", "/n=c:A.BAS"});
  ASSERT_TRUE(tmux.started());
  ASSERT_TRUE(tmux.wait_for(kInclude));
  tmux.send_keys({"n", "Enter"});
  ASSERT_TRUE(tmux.wait_for(kSetup));
  pid_t pid = std::atoi(tmux.format("#{pane_pid}").c_str());
  ASSERT_GT(pid, 0);
  ASSERT_EQ(tmux.tmux({"kill-server"}).status, 0);
  // Not this test's child: gone once kill(pid, 0) finds no such process, or a zombie
  // not yet reaped by its new parent.
  auto gone = [pid] {
    if (::kill(pid, 0) != 0) return true;
    std::string stat = test::read_file("/proc/" + std::to_string(pid) + "/stat");
    size_t close = stat.rfind(')');
    return close != std::string::npos && stat.size() > close + 2 && stat[close + 2] == 'Z';
  };
  auto end = Clock::now() + std::chrono::seconds(10);
  while (!gone() && Clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_TRUE(gone());
}

}  // namespace
}  // namespace stelvan
