// Stop signals and the wake pipe, with sigaction and a non-blocking pipe.
#include "platform/run_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <cerrno>

namespace stelvan {

namespace {

volatile sig_atomic_t g_stop_pending = 0;
int g_wake[2] = {-1, -1};
// What gives the terminal back before a second stop signal ends the program.
void (*g_give_back)() = nullptr;

void on_stop_signal(int sig) {
  if (g_stop_pending) {
    // The program did not come to serve the first: it ends now.
    if (g_give_back != nullptr) g_give_back();
    ::signal(sig, SIG_DFL);
    ::raise(sig);
    return;
  }
  g_stop_pending = 1;
  note_signal_wake();
}

}  // namespace

void install_run_signals(void (*give_back)()) {
  if (give_back != nullptr) g_give_back = give_back;
  if (g_wake[0] >= 0) return;
  if (::pipe2(g_wake, O_CLOEXEC | O_NONBLOCK) != 0) {
    g_wake[0] = g_wake[1] = -1;
    return;
  }
  for (int sig : std::array<int, 3>{SIGTERM, SIGHUP, SIGINT}) {
    struct sigaction old {};
    ::sigaction(sig, nullptr, &old);
    if (old.sa_handler == SIG_IGN) continue;
    struct sigaction sa {};
    sa.sa_handler = on_stop_signal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    ::sigaction(sig, &sa, nullptr);
  }
}

int signal_wake_fd() {
  return g_wake[0];
}

void drain_signal_wakes() {
  if (g_wake[0] < 0) return;
  char buf[64];
  while (::read(g_wake[0], buf, sizeof buf) > 0) {
  }
}

void note_signal_wake() {
  if (g_wake[1] < 0) return;
  // The handler may interrupt code that is about to look at errno.
  int saved_errno = errno;
  char one = 1;
  (void)!::write(g_wake[1], &one, 1);
  errno = saved_errno;
}

bool take_stop_signal() {
  if (!g_stop_pending) return false;
  g_stop_pending = 0;
  return true;
}

}  // namespace stelvan
