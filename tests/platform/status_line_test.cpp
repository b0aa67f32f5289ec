// The lines on standard error: the progress line drawn over itself and taken away before
// each line, and lines held while the terminal shows the screens.
#include "platform/status_line.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

namespace stelvan {
namespace {

// What the status line wrote into a pipe.
struct Pipe {
  int fds[2] = {-1, -1};
  Pipe() {
    EXPECT_EQ(::pipe(fds), 0);
    ::fcntl(fds[0], F_SETFL, O_NONBLOCK);
  }
  ~Pipe() {
    for (int fd : fds) ::close(fd);
  }
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;
  std::string taken() const {
    std::string out;
    char buf[256];
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;)
      out.append(buf, static_cast<size_t>(n));
    return out;
  }
};

TEST(StatusLine, TheProgressLineGivesWayToEachLineAndIsClearedAtTheEnd) {
  Pipe p;
  StatusLine status;
  status.set_output(p.fds[1], true);
  status.progress("A.BAS  10%");
  status.progress("A.BAS  10%");  // the same text is not drawn again
  EXPECT_EQ(p.taken(), "\rA.BAS  10%\x1b[K");
  status.line("stelvan: A.BAS: 53 FILE NOT FOUND");
  EXPECT_EQ(p.taken(), "\r\x1b[Kstelvan: A.BAS: 53 FILE NOT FOUND\n");
  status.progress("B.BAS  0%");
  status.clear_progress();
  EXPECT_EQ(p.taken(), "\rB.BAS  0%\x1b[K\r\x1b[K");
  EXPECT_EQ(status.lines(), "stelvan: A.BAS: 53 FILE NOT FOUND\n");
}

TEST(StatusLine, LinesWaitWhileHeldAndThereIsNoProgressWithoutATerminal) {
  Pipe p;
  StatusLine status;
  status.set_output(p.fds[1], false);
  status.hold(true);
  status.line("stelvan: stopped at A.BAS: 62 INPUT PAST END");
  status.progress("A.BAS  50%");
  EXPECT_EQ(p.taken(), "");
  status.release();
  EXPECT_EQ(p.taken(), "stelvan: stopped at A.BAS: 62 INPUT PAST END\n");
  status.progress("A.BAS  60%");
  EXPECT_EQ(p.taken(), "");
}

}  // namespace
}  // namespace stelvan
