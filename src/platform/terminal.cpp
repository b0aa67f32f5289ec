// The host terminal under ncursesw: taking it over and giving it back (also from fatal
// signals and at exit), drawing the visible page, and the key sources over raw bytes.
#include "platform/terminal.h"

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string_view>
#include <vector>

#include "platform/codepage.h"
#include "platform/key_decoder.h"
#include "platform/run_signals.h"

// Last: curses.h defines names (OK, ERR, ...) that must not reach the headers above.
#define NCURSES_NOMACROS
#include <curses.h>

namespace stelvan {

namespace {

constexpr const char* kTooSmallNotice = "Please make the window at least 80 columns by 25 rows";
// Kitty keyboard flags pushed: disambiguate escape codes (1), report alternate keys (4),
// report all keys as escape codes (8), so that Escape, Scroll Lock and the lock states
// arrive and shifted keys are reported by the terminal's own layout.
constexpr const char* kKittyPush = "\x1b[>13u";
constexpr const char* kKittyPop = "\x1b[<u";
// The window title kept on the terminal's title stack while the program runs, and given
// back at the end (terminals without the stack ignore both).
constexpr const char* kTitlePush = "\x1b[22;0t";
constexpr const char* kTitlePop = "\x1b[23;0t";
constexpr int kKittyQueryTimeoutMs = 200;
// At the end: how long a terminal may take to answer the query that closes its input.
constexpr int kExitAnswerTimeoutMs = 500;
// Scripted input: a sequence's bytes normally arrive together; a lone Escape at the end of
// what a feeding program has sent so far counts after this long.
constexpr int kScriptEscapeTimeoutMs = 500;

// Reads the bytes of one file descriptor, waiting with poll().
class FdByteSource : public ByteSource {
 public:
  explicit FdByteSource(int fd) : fd_(fd) {}

  int next(int timeout_ms) override {
    if (!pending_.empty()) {
      int b = pending_.back();
      pending_.pop_back();
      return b;
    }
    if (pos_ < filled_) return static_cast<uint8_t>(buf_[pos_++]);
    if (ended_) return -2;
    for (;;) {
      // A signal (a resize, a stop) ends the wait as if no byte had come.
      struct pollfd p[2] = {{fd_, POLLIN, 0}, {signal_wake_fd(), POLLIN, 0}};
      int r = ::poll(p, p[1].fd >= 0 ? 2 : 1, timeout_ms);
      if (r < 0) {
        if (errno == EINTR) {
          if (timeout_ms < 0) continue;
          return -1;
        }
        ended_ = true;
        return -2;
      }
      if (r == 0) return -1;
      if (p[0].revents == 0) {
        drain_signal_wakes();
        return -1;
      }
      ssize_t n = ::read(fd_, buf_.data(), buf_.size());
      if (n > 0) {
        filled_ = static_cast<size_t>(n);
        pos_ = 0;
        return static_cast<uint8_t>(buf_[pos_++]);
      }
      if (n < 0 && (errno == EINTR || errno == EAGAIN)) {
        if (timeout_ms < 0) continue;
        return -1;
      }
      ended_ = true;
      return -2;
    }
  }

  void unget(int byte) override { pending_.push_back(byte); }

  // Waits up to timeout_ms for a byte (when `bytes`) or a signal, without reading.
  void idle(int timeout_ms, bool bytes) {
    if (bytes && (!pending_.empty() || pos_ < filled_ || ended_)) return;
    struct pollfd p[2] = {{signal_wake_fd(), POLLIN, 0}, {bytes ? fd_ : -1, POLLIN, 0}};
    if (::poll(p, 2, timeout_ms) > 0 && p[0].revents != 0) drain_signal_wakes();
  }

  // Bytes read before the key source existed (typed while the terminal was queried).
  void prepend(std::string_view bytes) {
    for (auto it = bytes.rbegin(); it != bytes.rend(); ++it)
      pending_.push_back(static_cast<uint8_t>(*it));
  }

 private:
  int fd_;
  std::array<char, 256> buf_{};
  size_t filled_ = 0;
  size_t pos_ = 0;
  bool ended_ = false;
  std::vector<int> pending_;
};

class DecodingKeySource : public KeySource {
 public:
  DecodingKeySource(std::shared_ptr<FdByteSource> in, KeyDecoder decoder, bool interactive)
      : in_(std::move(in)), decoder_(std::move(decoder)), interactive_(interactive) {}
  bool interactive() const override { return interactive_; }
  std::optional<KeyPress> read(int timeout_ms) override {
    return decoder_.decode(*in_, timeout_ms);
  }
  void idle(int timeout_ms) override { in_->idle(timeout_ms, interactive_); }

 private:
  std::shared_ptr<FdByteSource> in_;
  KeyDecoder decoder_;
  bool interactive_;
};

// What the signal handlers need, kept where they can reach it without allocating.
// g_taken is set while the terminal is taken over and not yet given back.
volatile sig_atomic_t g_taken = 0;
volatile sig_atomic_t g_resized = 0;
struct termios g_saved_termios {};
char g_restore_bytes[512];
size_t g_restore_length = 0;

// SIGPIPE among them: writes to printer pipes hold it back, but one that comes anyway
// must not leave the terminal raw.
constexpr std::array<int, 9> kFatalSignals = {SIGTERM, SIGHUP,  SIGINT, SIGQUIT, SIGPIPE,
                                              SIGSEGV, SIGABRT, SIGBUS, SIGFPE};
constexpr int kMaxSignal = 65;
struct sigaction g_old_actions[kMaxSignal];
bool g_installed[kMaxSignal] = {};

void write_all(int fd, const char* data, size_t length) {
  while (length > 0) {
    ssize_t n = ::write(fd, data, length);
    if (n < 0) {
      if (errno == EINTR) continue;
      return;
    }
    data += n;
    length -= static_cast<size_t>(n);
  }
}

int64_t now_ms() {
  struct timespec ts {};
  ::clock_gettime(CLOCK_MONOTONIC, &ts);
  return int64_t{ts.tv_sec} * 1000 + ts.tv_nsec / 1'000'000;
}

// Key reports still on their way (the kitty protocol reports releases too) would reach
// the shell once the program has ended. The terminal answers a device attributes query
// after every byte it sent before, so, with the keyboard flags popped, what comes up to
// that answer is read and dropped; a terminal that does not answer is given
// kExitAnswerTimeoutMs, one that has gone (end of input, a read error) none. Raw mode must
// still be on, so that the answer is read without a line end. Signal-safe.
void discard_pending_input() {
  static constexpr char kQuery[] = "\x1b[c";
  write_all(STDOUT_FILENO, kQuery, sizeof kQuery - 1);
  int64_t deadline = now_ms() + kExitAnswerTimeoutMs;
  // Where the answer ESC [ ? ... c stands: 0 none of it, 1 ESC, 2 ESC [, 3 its parameters.
  int matched = 0;
  bool answered = false;
  while (!answered) {
    int64_t left = deadline - now_ms();
    if (left <= 0) break;
    struct pollfd p {
      STDIN_FILENO, POLLIN, 0
    };
    int r = ::poll(&p, 1, static_cast<int>(left));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    char chunk[256];
    ssize_t n = ::read(STDIN_FILENO, chunk, sizeof chunk);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) break;
    for (ssize_t i = 0; i < n && !answered; ++i) {
      char b = chunk[i];
      if (b == '\x1b') {
        matched = 1;
      } else if (matched == 1) {
        matched = b == '[' ? 2 : 0;
      } else if (matched == 2) {
        matched = b == '?' ? 3 : 0;
      } else if (matched == 3 && b >= 0x40 && b <= 0x7E) {
        answered = b == 'c';
        matched = 0;
      }
    }
  }
  ::tcflush(STDIN_FILENO, TCIFLUSH);
}

// Gives the terminal back with nothing but write() and tcsetattr(): leaves the kitty
// flags and the alternate screen, shows the cursor, restores the saved modes.
void restore_raw() {
  if (!g_taken) return;
  g_taken = 0;
  int saved_errno = errno;
  write_all(STDOUT_FILENO, g_restore_bytes, g_restore_length);
  discard_pending_input();
  ::tcsetattr(STDIN_FILENO, TCSADRAIN, &g_saved_termios);
  errno = saved_errno;
}

void on_fatal_signal(int sig, siginfo_t* info, void*) {
  restore_raw();
  if (sig > 0 && sig < kMaxSignal && g_installed[sig]) {
    ::sigaction(sig, &g_old_actions[sig], nullptr);
    g_installed[sig] = false;
  }
  // A fault raised by an instruction happens again when the handler returns, now with
  // the previous action; a signal sent by someone is sent again.
  bool sent = info == nullptr || info->si_code <= 0;
  bool synchronous = sig == SIGSEGV || sig == SIGBUS || sig == SIGFPE;
  if (sent || !synchronous) ::raise(sig);
}

void on_resize(int) {
  g_resized = 1;
  note_signal_wake();
}

void install_handlers() {
  for (int sig : kFatalSignals) {
    struct sigaction old {};
    ::sigaction(sig, nullptr, &old);
    // A signal ignored by whoever started the program stays ignored; a stop signal that
    // the run serves itself (see run_signals.h) gives the terminal back on its way out.
    if (!(old.sa_flags & SA_SIGINFO) && old.sa_handler == SIG_IGN) continue;
    bool stop = sig == SIGTERM || sig == SIGHUP || sig == SIGINT;
    if (stop && ((old.sa_flags & SA_SIGINFO) || old.sa_handler != SIG_DFL)) continue;
    struct sigaction sa {};
    sa.sa_sigaction = on_fatal_signal;
    sa.sa_flags = SA_SIGINFO;
    sigemptyset(&sa.sa_mask);
    if (::sigaction(sig, &sa, &g_old_actions[sig]) == 0) g_installed[sig] = true;
  }
  struct sigaction sa {};
  sa.sa_handler = on_resize;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  if (::sigaction(SIGWINCH, &sa, &g_old_actions[SIGWINCH]) == 0) g_installed[SIGWINCH] = true;
}

void remove_handlers() {
  for (int sig = 1; sig < kMaxSignal; ++sig) {
    if (!g_installed[sig]) continue;
    ::sigaction(sig, &g_old_actions[sig], nullptr);
    g_installed[sig] = false;
  }
}

void restore_at_exit() {
  restore_terminal();
}

// A terminfo string capability, empty when the terminal has none. Padding ($<5>) is
// dropped: these strings are also written raw by the signal handlers.
std::string terminfo_string(const char* name) {
  char* s = ::tigetstr(name);
  if (s == nullptr || s == reinterpret_cast<char*>(-1)) return "";
  std::string out;
  for (const char* p = s; *p != '\0'; ++p) {
    if (p[0] == '$' && p[1] == '<') {
      const char* end = std::strchr(p, '>');
      if (end != nullptr) {
        p = end;
        continue;
      }
    }
    out += *p;
  }
  return out;
}

// Asks whether the terminal speaks the kitty keyboard protocol: its flags reply comes
// before the reply to the device attributes query. Other bytes that arrive meanwhile are
// typed keys; they are handed back in keys_typed.
bool query_kitty_protocol(std::string& keys_typed) {
  static constexpr std::string_view kQuery = "\x1b[?u\x1b[c";
  write_all(STDOUT_FILENO, kQuery.data(), kQuery.size());
  std::string buf;
  bool kitty = false;
  bool answered = false;
  int64_t deadline = now_ms() + kKittyQueryTimeoutMs;
  while (!answered) {
    int64_t left = deadline - now_ms();
    if (left <= 0) break;
    struct pollfd p {};
    p.fd = STDIN_FILENO;
    p.events = POLLIN;
    int r = ::poll(&p, 1, static_cast<int>(left));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    char chunk[256];
    ssize_t n = ::read(STDIN_FILENO, chunk, sizeof chunk);
    if (n <= 0) break;
    buf.append(chunk, static_cast<size_t>(n));
    // Take the replies (ESC [ ? ... u and ESC [ ? ... c) out; keep the rest.
    std::string rest;
    size_t i = 0;
    while (i < buf.size()) {
      if (buf.compare(i, 3, "\x1b[?") == 0) {
        size_t j = i + 3;
        while (j < buf.size() && !(buf[j] >= 0x40 && buf[j] <= 0x7E)) ++j;
        if (j == buf.size()) break;  // reply not complete yet
        if (buf[j] == 'u') kitty = true;
        if (buf[j] == 'c') answered = true;
        i = j + 1;
        continue;
      }
      rest += buf[i++];
    }
    keys_typed += rest;
    buf.erase(0, i);
  }
  keys_typed += buf;
  return kitty;
}

// DOS colour numbers (blue 1, green 2, cyan 3, red 4, ...) as curses colours.
constexpr std::array<short, 8> kDosToCurses = {COLOR_BLACK,  COLOR_BLUE, COLOR_GREEN,
                                               COLOR_CYAN,   COLOR_RED,  COLOR_MAGENTA,
                                               COLOR_YELLOW, COLOR_WHITE};

}  // namespace

struct Terminal::Impl {
  SCREEN* screen = nullptr;
  bool stopped = false;
  bool kitty = false;
  bool drawn = false;
  bool showing_notice = false;
  uint64_t last_changes = 0;
  bool colours = false;
  std::array<short, 128> pairs{};  // (foreground 0-15) * 8 + background -> pair, 0 = none
  short next_pair = 1;
  std::shared_ptr<FdByteSource> input = std::make_shared<FdByteSource>(STDIN_FILENO);
  std::vector<std::pair<std::string, uint8_t>> terminfo_keys;

  attr_t attributes(uint8_t attr, short& pair);
  void draw(const Screen& screen);
  void finish();
};

namespace {
// The terminal taken over (one at a time).
const void* g_active = nullptr;
}  // namespace

attr_t Terminal::Impl::attributes(uint8_t attr, short& pair) {
  int fg = attr & 15;
  int bg = (attr >> 4) & 7;
  attr_t a = A_NORMAL;
  pair = 0;
  if (!colours) {
    // No colours: bright foregrounds in bold, coloured backgrounds in reverse video.
    if (fg & 8) a |= A_BOLD;
    if (bg != 0) a |= A_REVERSE;
    return a;
  }
  bool bright_by_bold = (fg & 8) && COLORS < 16;
  if (bright_by_bold) a |= A_BOLD;
  int key = (bright_by_bold ? fg & 7 : fg) * 8 + bg;
  short& slot = pairs[static_cast<size_t>(key)];
  if (slot == 0 && next_pair < COLOR_PAIRS) {
    short cfg = kDosToCurses[fg & 7];
    if ((fg & 8) && COLORS >= 16) cfg = static_cast<short>(cfg + 8);
    if (::init_pair(next_pair, cfg, kDosToCurses[bg]) != ERR) slot = next_pair++;
  }
  pair = slot;
  return a;
}

void Terminal::Impl::draw(const Screen& screen) {
  int page = screen.visible_page();
  const Screen::Page& cells = screen.page_cells(page);
  for (int r = 0; r < Screen::kRows; ++r) {
    for (int c = 0; c < Screen::kCols; ++c) {
      const Cell& cell = cells[static_cast<size_t>(r) * Screen::kCols + static_cast<size_t>(c)];
      short pair = 0;
      attr_t a = attributes(cell.attr, pair);
      wchar_t text[2] = {static_cast<wchar_t>(cp437_to_unicode(cell.ch)), L'\0'};
      cchar_t cc{};
      ::setcchar(&cc, text, a, pair, nullptr);
      ::mvwadd_wch(stdscr, r, c, &cc);
    }
  }
  ::wmove(stdscr, screen.cursor_row_of(page) - 1, screen.cursor_col_of(page) - 1);
}

void Terminal::Impl::finish() {
  if (stopped) return;
  stopped = true;
  if (g_taken) {
    if (kitty) write_all(STDOUT_FILENO, kKittyPop, std::strlen(kKittyPop));
    write_all(STDOUT_FILENO, kTitlePop, std::strlen(kTitlePop));
    discard_pending_input();
    ::endwin();
    ::tcsetattr(STDIN_FILENO, TCSADRAIN, &g_saved_termios);
    g_taken = 0;
  }
  if (screen != nullptr) {
    ::delscreen(screen);
    screen = nullptr;
  }
  remove_handlers();
  if (g_active == this) g_active = nullptr;
}

std::unique_ptr<Terminal> Terminal::start(std::string* refusal) {
  auto refuse = [&](const std::string& why) {
    if (refusal != nullptr) *refusal = why;
    return nullptr;
  };
  if (g_active != nullptr) return refuse("the terminal is taken over already");
  if (!::isatty(STDIN_FILENO) || !::isatty(STDOUT_FILENO))
    return refuse("standard input and output are not a terminal");
  if (::tcgetattr(STDIN_FILENO, &g_saved_termios) != 0)
    return refuse(std::string("cannot read the terminal's modes: ") + std::strerror(errno));

  // The glyphs go out as UTF-8; a locale without it falls back to C.UTF-8.
  std::setlocale(LC_CTYPE, "");
  if (std::strcmp(::nl_langinfo(CODESET), "UTF-8") != 0) std::setlocale(LC_CTYPE, "C.UTF-8");

  static bool exit_hook = false;
  if (!exit_hook) {
    std::atexit(restore_at_exit);
    exit_hook = true;
  }
  // Before newterm, so that ncurses leaves these signals to us.
  install_handlers();

  std::unique_ptr<Terminal> t(new Terminal());
  t->impl_ = std::make_unique<Impl>();
  Impl& im = *t->impl_;
  const char* type = std::getenv("TERM");
  im.screen = ::newterm(nullptr, stdout, stdin);
  if (im.screen == nullptr) {
    remove_handlers();
    if (type == nullptr || *type == '\0')
      return refuse("TERM is not set; set it to a full-screen terminal type");
    return refuse("unknown terminal type '" + std::string(type) +
                  "'; set TERM to a full-screen type");
  }
  ::set_term(im.screen);
  // Every screen position is set absolutely; a terminal that cannot move the cursor
  // would run the rows together.
  if (terminfo_string("cup").empty()) {
    ::endwin();
    ::delscreen(im.screen);
    im.screen = nullptr;
    remove_handlers();
    return refuse("terminal '" + std::string(type != nullptr ? type : "") +
                  "' cannot move the cursor; set TERM to a full-screen type");
  }
  g_active = &im;
  ::raw();  // no signals from Ctrl+C, no flow control: every byte reaches the decoder
  ::noecho();
  ::nonl();
  ::keypad(stdscr, FALSE);
  ::typeahead(-1);
  ::curs_set(1);
  if (::has_colors()) {
    ::start_color();
    im.colours = COLORS >= 8;
  }
  g_taken = 1;
  // The alternate screen is entered when the first screen goes out.
  ::wrefresh(stdscr);

  std::string typed;
  im.kitty = query_kitty_protocol(typed);
  if (im.kitty) write_all(STDOUT_FILENO, kKittyPush, std::strlen(kKittyPush));
  write_all(STDOUT_FILENO, kTitlePush, std::strlen(kTitlePush));
  im.input->prepend(typed);

  std::string restore;
  if (im.kitty) restore += kKittyPop;
  restore += kTitlePop;
  restore += terminfo_string("sgr0");
  restore += terminfo_string("cnorm");
  restore += terminfo_string("rmcup");
  g_restore_length = std::min(restore.size(), sizeof g_restore_bytes);
  std::memcpy(g_restore_bytes, restore.data(), g_restore_length);

  static constexpr std::array<std::pair<const char*, uint8_t>, 23> kKeyNames = {{
      {"kcuu1", 72}, {"kcud1", 80}, {"kcub1", 75}, {"kcuf1", 77}, {"khome", 71}, {"kend", 79},
      {"kich1", 82}, {"kdch1", 83}, {"kpp", 73},   {"knp", 81},   {"kf1", 59},   {"kf2", 60},
      {"kf3", 61},   {"kf4", 62},   {"kf5", 63},   {"kf6", 64},   {"kf7", 65},   {"kf8", 66},
      {"kf9", 67},   {"kf10", 68},  {"kf11", 133}, {"kf12", 134}, {"kb2", 76},
  }};
  for (auto [name, scan] : kKeyNames) {
    std::string s = terminfo_string(name);
    if (s.size() > 1 && s[0] == '\x1b') im.terminfo_keys.emplace_back(s, scan);
  }
  return t;
}

Terminal::~Terminal() {
  stop();
}

void Terminal::render(const Screen& screen) {
  if (!impl_ || impl_->stopped || !g_taken) return;
  Impl& im = *impl_;
  bool resized = g_resized != 0;
  if (resized) {
    g_resized = 0;
    struct winsize ws {};
    if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0)
      ::resizeterm(ws.ws_row, ws.ws_col);
  }
  if (!resized && im.drawn && screen.change_count() == im.last_changes) return;
  im.last_changes = screen.change_count();
  bool first = !im.drawn;
  im.drawn = true;

  if (LINES < Screen::kRows || COLS < Screen::kCols) {
    if (resized || first || !im.showing_notice) {
      ::werase(stdscr);
      ::wattrset(stdscr, A_NORMAL);
      ::mvwaddstr(stdscr, 0, 0, kTooSmallNotice);
      im.showing_notice = true;
      ::wrefresh(stdscr);
    }
    return;
  }
  if (im.showing_notice || resized) ::werase(stdscr);
  im.showing_notice = false;
  im.draw(screen);
  ::wrefresh(stdscr);
}

std::unique_ptr<KeySource> Terminal::key_source() {
  KeyDecoder decoder;
  decoder.utf8_text = true;  // the terminal runs in a UTF-8 locale (see start)
  if (impl_) decoder.terminfo_keys = impl_->terminfo_keys;
  auto input = impl_ ? impl_->input : std::make_shared<FdByteSource>(STDIN_FILENO);
  return std::make_unique<DecodingKeySource>(std::move(input), std::move(decoder), true);
}

bool Terminal::monochrome() const {
  if (!impl_ || impl_->screen == nullptr) return true;
  return !::has_colors() || COLORS < 8;
}

void Terminal::bell() {
  write_all(STDOUT_FILENO, "\a", 1);
}

void Terminal::set_title(std::string_view title) {
  if (!impl_ || impl_->stopped) return;
  std::string osc = "\x1b]2;";
  // Control codes would end the sequence early.
  for (char ch : title)
    if (static_cast<unsigned char>(ch) >= 32 && ch != 127) osc += ch;
  osc += "\x07";
  write_all(STDOUT_FILENO, osc.data(), osc.size());
}

void Terminal::stop() {
  if (impl_) impl_->finish();
}

void restore_terminal() {
  restore_raw();
}

std::unique_ptr<KeySource> script_key_source(int fd) {
  KeyDecoder decoder;
  decoder.escape_timeout_ms = kScriptEscapeTimeoutMs;
  return std::make_unique<DecodingKeySource>(std::make_shared<FdByteSource>(fd), std::move(decoder),
                                             false);
}

}  // namespace stelvan
