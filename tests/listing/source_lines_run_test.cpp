// Sources that do not end as files do: a line that never ends (/dev/zero) stays in the
// user's hands, and a pipe is opened without waiting for its writer and listed as its
// lines come.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "listing/source_lines.h"
#include "support/machine.h"
#include "support/screen_rows.h"

namespace stelvan {
namespace {

const std::string kAcceptAll = "n\r\r\r";

// The listing from its first listing page on, after the title page and its banner.
std::string listing_part(const std::string& printed) {
  size_t at = printed.find(" bytes free\r\n");
  if (at == std::string::npos) return "";
  at = printed.find("\r\n\r\n", printed.find("LISTING [", at)) + 4;
  return printed.substr(at);
}

TEST(EndlessSource, DevZeroIsListedUntilTheUserStopsIt) {
  if (::access("/dev/zero", R_OK) != 0) GTEST_SKIP() << "no /dev/zero";
  test::TestMachine m;
  m.io.drives.map('D', "/dev");
  m.write_settings("lpt1:", 66, 96, true);
  // Should the keys not be seen, the printer runs out of paper at last and the run ends
  // at its error report when the keys have run out.
  m.printer_failures = {{64u << 20, 27}};
  // A person at the terminal: Escape once a quarter MiB is printed, "c" on the pause
  // screen, Ctrl+C once a MiB is printed.
  test::ScriptedKeys& keys = m.set_keys(kAcceptAll + "c", true);
  keys.interrupt([&] { return m.printer->size() > (256 << 10); }, test::escape_key());
  keys.interrupt([&] { return m.printer->size() > (1 << 20); }, test::ctrl_break_key());
  int pause_screens = 0;
  keys.before_read = [&](bool waiting) {
    pause_screens += waiting && m.io.screen.visible_page() == 1 &&
                     test::row_of(m.io.screen, 1, 9).find("Program Is Paused") != std::string::npos;
  };
  EXPECT_EQ(m.run("/n=d:\\zero"), 130);
  EXPECT_EQ(pause_screens, 1);
  EXPECT_EQ(keys.keys_left(), 0u);
  EXPECT_EQ(keys.interrupts_left(), 0u);
  // A new page, then pieces of masked NUL bytes, each complete, up to the stop.
  std::string listing = listing_part(*m.printer);
  ASSERT_EQ(listing.substr(0, 3), "\f\r\n");
  const std::string piece = std::string(80, '#') + std::string(15, ' ') + "|\r\n";
  ASSERT_GT(listing.size(), (1u << 20) - 4096);
  EXPECT_EQ((listing.size() - 3) % piece.size(), 0u);
  for (size_t at = 3; at < listing.size(); at += piece.size())
    ASSERT_EQ(listing.compare(at, piece.size(), piece), 0) << at;
}

// Opens the pipe for writing when the test has not ended after a while: should opening
// the source wait for a writer after all, that wait ends, and the test fails instead of
// hanging.
class PipeRescue {
 public:
  explicit PipeRescue(std::string path)
      : thread_([this, path] {
          std::unique_lock lock(mutex_);
          if (done_cv_.wait_for(lock, std::chrono::seconds(20), [this] { return done_; })) return;
          needed = true;
          int fd = ::open(path.c_str(), O_WRONLY);
          if (fd >= 0) ::close(fd);
        }) {}
  std::atomic<bool> needed{false};
  ~PipeRescue() {
    {
      std::lock_guard lock(mutex_);
      done_ = true;
    }
    done_cv_.notify_all();
    thread_.join();
  }

 private:
  std::mutex mutex_;
  std::condition_variable done_cv_;
  bool done_ = false;
  std::thread thread_;
};

TEST(PipeSource, APipeWithoutItsWriterIsWaitedForWithinTheUsersReach) {
  test::TestMachine m;
  const std::string pipe = m.dir + "/PIPE.BAS";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  test::ScriptedKeys& keys = m.set_keys(kAcceptAll, true);
  // Ctrl+C while the listing waits for the pipe's first line.
  keys.interrupt([&] { return m.printer->find(" bytes free") != std::string::npos; },
                 test::ctrl_break_key());
  PipeRescue rescue(pipe);
  EXPECT_EQ(m.run("/n=c:\\PIPE.BAS"), 130);
  EXPECT_FALSE(rescue.needed);
  EXPECT_EQ(keys.interrupts_left(), 0u);
  EXPECT_EQ(m.row(4), "listing  c:\\PIPE.BAS");
}

TEST(PipeSource, LinesAreListedAsTheWriterSendsThem) {
  test::TestMachine m;
  const std::string pipe = m.dir + "/PIPE.BAS";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  // The writer holds the pipe open from the start (a reader-writer open does not wait)
  // and sends its lines in two parts once the listing has begun.
  int writer = ::open(pipe.c_str(), O_RDWR);
  ASSERT_GE(writer, 0);
  std::atomic<bool> listing_begun{false};
  test::ScriptedKeys& keys = m.set_keys(kAcceptAll, true);
  keys.before_read = [&](bool) {
    if (m.printer->find(" bytes free") != std::string::npos) listing_begun = true;
  };
  std::thread send([&] {
    auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!listing_begun && std::chrono::steady_clock::now() < give_up)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const std::string first = "ONE\r\nTW", second = "O\r\nTHREE\r\n";
    EXPECT_EQ(::write(writer, first.data(), first.size()), static_cast<ssize_t>(first.size()));
    std::this_thread::sleep_for(std::chrono::milliseconds(120));
    EXPECT_EQ(::write(writer, second.data(), second.size()), static_cast<ssize_t>(second.size()));
    std::this_thread::sleep_for(std::chrono::milliseconds(120));
    ::close(writer);
  });
  int status = m.run("/n=c:\\PIPE.BAS");
  send.join();
  EXPECT_EQ(status, 0);
  const std::string lines = "ONE\r\nTWO\r\nTHREE\r\n\r\n\r\n";
  EXPECT_EQ(listing_part(*m.printer).substr(0, lines.size()), lines);
  EXPECT_EQ(m.row(10), std::string(35, ' ') + "D O N E");
}

}  // namespace
}  // namespace stelvan
