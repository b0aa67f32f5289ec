// Host printers that make the program wait: a wait broken off by a key or a signal, the
// device time-out counted over the printer's own waits, printer commands that hang, end
// early or fail (and are started again at the retry), documents spooled for a command,
// and documents that replace a file only once they are complete.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "platform/drives.h"
#include "platform/error_numbers.h"
#include "platform/printer_wait.h"
#include "platform/screen.h"
#include "printers/output_channel.h"
#include "printers/printer_ports.h"
#include "support/host_files.h"
#include "support/printer_targets.h"

namespace stelvan {
namespace {

using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

class PrinterWaitsHost : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(tmp.path().empty());
    ASSERT_EQ(::pipe2(wake, O_CLOEXEC | O_NONBLOCK), 0);
    drives.map('C', tmp.path());
    ports.set_start_folder(tmp.path());
    ports.set_device_timeout_ms(400);
    ports.set_wake_fds({wake[0]});
  }
  void TearDown() override {
    ::close(wake[0]);
    ::close(wake[1]);
  }
  std::string at(const std::string& name) const { return tmp.at(name); }
  bool open_channel(OutputChannel& channel, const std::string& target) {
    ports.map("lpt2", test::target(target));
    auto o = ports.open("lpt2", drives, screen);
    EXPECT_EQ(o.error, 0) << target;
    if (o.error != 0) return false;
    channel.attach(std::move(o.sink), "lpt2:");
    return true;
  }
  // A key comes after `after`, from another thread.
  std::thread key_after(milliseconds after) {
    return std::thread([this, after] {
      std::this_thread::sleep_for(after);
      (void)!::write(wake[1], "k", 1);
    });
  }
  void take_key() {
    char b;
    while (::read(wake[0], &b, 1) > 0) {
    }
  }
  static long ms_since(Clock::time_point start) {
    return static_cast<long>(
        std::chrono::duration_cast<milliseconds>(Clock::now() - start).count());
  }

  test::TempFolder tmp;
  int wake[2] = {-1, -1};
  Drives drives;
  PrinterPorts ports;
  Screen screen;
};

TEST_F(PrinterWaitsHost, AKeyBreaksTheWaitOffAndTimeAwayDoesNotCount) {
  const std::string fifo = at("printer.fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  OutputChannel channel;
  ASSERT_TRUE(open_channel(channel, fifo));
  const std::string data(1 << 20, 'x');
  channel.put(data);
  std::thread key = key_after(milliseconds(100));
  auto start = Clock::now();
  EXPECT_EQ(channel.flush(), kSinkWaits);
  key.join();
  EXPECT_LT(ms_since(start), 350) << "back at the key, before the time-out";
  size_t unsent = channel.buffered();
  EXPECT_GT(unsent, 0u);
  EXPECT_LT(unsent, data.size());
  take_key();
  // Longer than the time-out away from the printer (the pause screen, say): the printer
  // still has the rest of its time-out.
  std::this_thread::sleep_for(milliseconds(500));
  start = Clock::now();
  EXPECT_EQ(channel.flush(), kDeviceTimeout);
  EXPECT_GE(ms_since(start), 150);
  EXPECT_EQ(channel.buffered(), unsent);
  // The printer takes its bytes again: the rest follows, nothing twice.
  std::string got;
  std::thread printer([&] {
    char buf[65536];
    while (got.size() < data.size()) {
      ssize_t n = ::read(reader, buf, sizeof buf);
      if (n > 0) got.append(buf, static_cast<size_t>(n));
      if (n <= 0) std::this_thread::sleep_for(milliseconds(1));
    }
  });
  EXPECT_EQ(channel.close(), 0);
  printer.join();
  EXPECT_TRUE(got == data);
  ::close(reader);
}

// The pid a command wrote before it went on as `rest` (sh -c 'echo $$ >FILE; exec rest').
std::string command_with_pid(const std::string& pid_file, const std::string& rest) {
  return "|sh -c 'echo $$ >" + pid_file + "; exec " + rest + "'";
}

bool process_gone(const std::string& pid_file) {
  int pid = std::atoi(test::read_file(pid_file).c_str());
  return pid > 0 && ::kill(pid, 0) != 0;
}

// The same for a process that is not the test's child: killed, it is gone, or a zombie
// until whoever adopted it reaps it; looked at a bounded number of times.
bool child_gone(const std::string& pid_file) {
  const std::string stat =
      "/proc/" + std::to_string(std::atoi(test::read_file(pid_file).c_str())) + "/stat";
  for (int look = 0; look < 200; ++look) {
    std::string text = test::read_file(stat);
    size_t paren = text.rfind(')');
    if (text.empty() || (paren != std::string::npos && text.compare(paren, 4, ") Z ") == 0))
      return true;
    std::this_thread::sleep_for(milliseconds(5));
  }
  return false;
}

TEST_F(PrinterWaitsHost, ACommandThatNeverEndsTimesOutAndIsEndedAtTheStop) {
  for (bool stop : {false, true}) {
    SCOPED_TRACE(stop ? "stop" : "time-out");
    const std::string pid = at(stop ? "stop.pid" : "wait.pid");
    OutputChannel channel;
    ASSERT_TRUE(open_channel(channel, command_with_pid(pid, "sleep 100")));
    channel.put("a few bytes\r\n");
    if (stop) channel.stop_waiting();
    auto start = Clock::now();
    EXPECT_EQ(channel.close(), kDeviceTimeout) << "it does not end";
    // A stop gives it half a second to finish by itself.
    EXPECT_GE(ms_since(start), stop ? 450 : 350);
    EXPECT_LT(ms_since(start), 3000);
    EXPECT_TRUE(channel.is_open()) << "the retry waits again";
    channel.discard();  // Q on the report: SIGTERM
    EXPECT_TRUE(process_gone(pid));
  }
  // One that ignores SIGTERM gets SIGKILL after the grace.
  const std::string pid = at("stubborn.pid");
  OutputChannel channel;
  ASSERT_TRUE(open_channel(channel, "|sh -c 'trap \"\" TERM; echo $$ >" + pid + "; sleep 100'"));
  channel.put("x");
  ASSERT_EQ(channel.flush(), 0);
  for (int i = 0; i < 200 && test::read_file(pid).empty(); ++i)
    std::this_thread::sleep_for(milliseconds(5));
  channel.discard();
  EXPECT_TRUE(process_gone(pid));
}

// n bytes of a listing, in which no run of 26 bytes repeats the one before.
std::string numbered_bytes(size_t n) {
  std::string data;
  for (size_t i = 0; i < n; ++i) data += static_cast<char>('a' + (i + i / 26) % 26);
  return data;
}

TEST_F(PrinterWaitsHost, ACommandThatEndsEarlyIsStartedAgainOnlyAtTheRetry) {
  // Each start is counted; the command reads 100 bytes and goes.
  const std::string data = numbered_bytes(400000);
  for (bool retry : {true, false}) {
    SCOPED_TRACE(retry ? "retry" : "stop");
    const std::string out = at(retry ? "printed" : "printed.stop");
    const std::string starts = at(retry ? "starts" : "starts.stop");
    OutputChannel channel;
    ASSERT_TRUE(open_channel(
        channel, "|sh -c 'echo start >>" + starts + "; exec head -c 100 >>" + out + "'"));
    channel.put(data);
    EXPECT_EQ(channel.flush(), kDeviceIoError);
    EXPECT_EQ(test::read_file(out), data.substr(0, 100));
    if (retry) {
      // A new command takes the bytes the first did not read, then those not yet sent.
      EXPECT_EQ(channel.flush(), kDeviceIoError);
      EXPECT_EQ(test::read_file(out), data.substr(0, 200));
      EXPECT_EQ(channel.flush(), kDeviceIoError);
      EXPECT_EQ(test::read_file(out), data.substr(0, 300));
      EXPECT_EQ(test::read_file(starts), "start\nstart\nstart\n");
    } else {
      // The run stops (Q, batch mode): no command is started again.
      channel.stop_waiting();
      EXPECT_EQ(channel.close(), kDeviceIoError);
      EXPECT_EQ(test::read_file(starts), "start\n");
    }
    channel.discard();
    EXPECT_TRUE(ports.reports().back()->cut_short);
  }
}

// A command that exits, well or not, before it has read a listing that fits in its pipe
// has not printed it: 57, and the retry gives a new one the rest.
TEST_F(PrinterWaitsHost, ACommandThatExitsBeforeReadingItAllHasNotPrintedIt) {
  const std::string data = numbered_bytes(50000);
  for (const char* status : {"0", "3"}) {
    SCOPED_TRACE(status);
    const std::string out = at(std::string("early.") + status);
    OutputChannel channel;
    ASSERT_TRUE(open_channel(channel, "|sh -c 'head -c 30000 >>" + out + "; exit " + status + "'"));
    channel.put(data);
    ASSERT_EQ(channel.flush(), 0) << "all of it is in the pipe";
    EXPECT_EQ(channel.close(), kDeviceIoError);
    EXPECT_EQ(test::read_file(out), data.substr(0, 30000));
    EXPECT_TRUE(ports.reports().back()->cut_short);
    EXPECT_NE(report_text(ports.reports()).find("), stopped before its end\n"), std::string::npos)
        << report_text(ports.reports());
    // The retry: the second command reads the last 20,000 bytes; exit 0 is complete.
    EXPECT_EQ(channel.close(), std::string(status) == "0" ? 0 : kDeviceIoError);
    EXPECT_TRUE(test::read_file(out) == data);
    channel.discard();
    EXPECT_EQ(ports.reports().back()->cut_short, false);
  }
}

// A command that reads slowly but without stopping is never timed out, while the pipe
// stays full for longer than the time-out between the pages it frees, nor at the end
// while it reads the last 64 KiB.
TEST_F(PrinterWaitsHost, ACommandThatKeepsReadingIsNeverTimedOut) {
  ports.set_device_timeout_ms(100);
  const std::string out = at("slow");
  const std::string data = numbered_bytes(80 * 1024);
  OutputChannel channel;
  ASSERT_TRUE(open_channel(channel, "|sh -c 'while n=$(dd bs=1024 count=1 status=none | tee -a " +
                                        out + " | wc -c); [ $n -gt 0 ]; do sleep 0.03; done'"));
  channel.put(data);
  EXPECT_EQ(channel.close(), 0);
  EXPECT_TRUE(test::read_file(out) == data);
  EXPECT_FALSE(ports.reports().back()->cut_short);
  EXPECT_EQ(ports.reports().back()->ended, "exit status 0");
}

// Neither the command nor what it started outlives the run: the process group is
// ended at a stop after a time-out, and what a command that ended well left behind goes
// when the printer is closed.
TEST_F(PrinterWaitsHost, NothingTheCommandStartedOutlivesTheRun) {
  struct Case {
    const char* name;
    const char* after_reading;  // what the command does once it has read the listing
    int end;                    // what closing the channel gives
  } cases[] = {
      {"it waits for its child", "sleep 1000 & echo $! >PID; wait", kDeviceTimeout},
      {"it leaves its child", "sleep 1000 & echo $! >PID", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string pid = at("child.pid");
    std::filesystem::remove(pid);
    std::string then = c.after_reading;
    then.replace(then.find("PID"), 3, pid);
    OutputChannel channel;
    ASSERT_TRUE(open_channel(channel, "|sh -c 'cat >/dev/null; " + then + "'"));
    channel.put("a few bytes\r\n");
    EXPECT_EQ(channel.close(), c.end);
    ASSERT_FALSE(test::read_file(pid).empty());
    EXPECT_FALSE(process_gone(pid)) << "the child runs until the printer is let go";
    channel.discard();
    EXPECT_TRUE(child_gone(pid));
  }
}

TEST_F(PrinterWaitsHost, ACommandThatFailsAtTheEndFailsAtEveryRetry) {
  OutputChannel channel;
  ASSERT_TRUE(open_channel(channel, "|sh -c 'cat >/dev/null; exit 1'"));
  channel.put(std::string(200000, 'x'));
  EXPECT_EQ(channel.close(), kDeviceIoError);
  EXPECT_EQ(channel.close(), kDeviceIoError);
  channel.discard();
  EXPECT_EQ(ports.reports().back()->ended, "exit status 1");
}

TEST_F(PrinterWaitsHost, ASpooledDocumentGoesWholeToTheCommandAndAgainAtTheRetry) {
  // The command fails the first time it runs and prints the second time.
  const std::string out = at("printed");
  const std::string flag = at("flag");
  OutputChannel channel;
  ASSERT_TRUE(open_channel(channel, "text:|sh -c 'if [ -e " + flag + " ]; then cat >" + out +
                                        "; else touch " + flag + "; exit 1; fi'"));
  std::string listing;
  for (int i = 0; i < 3000; ++i) listing += "LINE " + std::to_string(i) + "\r\n";
  channel.put(listing);
  ASSERT_EQ(channel.flush(), 0);
  EXPECT_FALSE(std::filesystem::exists(flag)) << "nothing is run before the document is complete";
  EXPECT_EQ(channel.close(), kDeviceIoError);
  EXPECT_TRUE(std::filesystem::exists(flag));
  EXPECT_EQ(channel.close(), 0);
  std::string printed = test::read_file(out);
  EXPECT_EQ(printed.substr(0, 8), "LINE 0\nL");
  EXPECT_NE(printed.find("LINE 2999\n"), std::string::npos);
  EXPECT_EQ(printed.find("LINE 0\n", 1), std::string::npos) << "the document once";
}

TEST_F(PrinterWaitsHost, ASpooledJobThatFailedIsNotRunAgainWhenTheRunStops) {
  const std::string runs = at("runs");
  OutputChannel channel;
  ASSERT_TRUE(open_channel(channel, "text:|sh -c 'echo run >>" + runs + "; exit 1'"));
  channel.put("LINE\r\n");
  EXPECT_EQ(channel.close(), kDeviceIoError);
  EXPECT_TRUE(ports.reports().back()->not_printed);
  // The run ends (an error stop, batch mode): the document is not handed on again.
  channel.stop_waiting();
  EXPECT_EQ(channel.close(), kDeviceIoError);
  channel.discard();
  EXPECT_EQ(test::read_file(runs), "run\n");
  EXPECT_NE(report_text(ports.reports()).find("stelvan: the listing was not printed: the command"),
            std::string::npos);
}

TEST_F(PrinterWaitsHost, ADocumentReplacesTheFileOnlyWhenComplete) {
  const std::string path = at("listing.txt");
  tmp.file("listing.txt", "old listing");
  auto hidden = [&] {
    int n = 0;
    for (const auto& e : std::filesystem::directory_iterator(tmp.path()))
      n += e.path().filename().string()[0] == '.';
    return n;
  };
  ::umask(022);
  for (bool complete : {false, true}) {
    SCOPED_TRACE(complete ? "complete" : "dropped");
    OutputChannel channel;
    ASSERT_TRUE(open_channel(channel, "text:" + path));
    channel.put("NEW LINE\r\n");
    ASSERT_EQ(channel.flush(), 0);
    EXPECT_EQ(test::read_file(path), "old listing");
    EXPECT_EQ(hidden(), 1) << "the new one is written beside it";
    if (complete)
      EXPECT_EQ(channel.close(), 0);
    else
      channel.discard();  // the program killed, the run dropped
    EXPECT_EQ(test::read_file(path), complete ? "NEW LINE\n" : "old listing");
    EXPECT_EQ(hidden(), 0);
  }
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u);
}

void put_file(const std::string& path, const std::string& content) {
  std::ofstream(path, std::ios::binary) << content;
}

// One rule for a file target in every form: the file a path's links finally name is
// replaced once the listing is complete, the links kept; a link to a device prints on
// the device; a file the user may not write (whoever the user is) is refused with 70.
TEST_F(PrinterWaitsHost, EveryFormReplacesTheFileALinkNamesAndRefusesOneNotToBeWritten) {
  struct Case {
    const char* name;
    std::function<void(const std::string& dir)> make;  // the folder's files and links
    const char* target;                                // in the folder
    int error;                                         // opening it
    const char* replaced;  // the file that then holds the listing; "" for none
  } cases[] = {
      {"a file", [](const std::string& d) { put_file(d + "/out.prn", "old"); }, "out.prn", 0,
       "out.prn"},
      {"no file yet", [](const std::string&) {}, "out.prn", 0, "out.prn"},
      {"a link to a link to a file",
       [](const std::string& d) {
         put_file(d + "/real.prn", "old");
         (void)!::symlink("real.prn", (d + "/middle").c_str());
         (void)!::symlink((d + "/middle").c_str(), (d + "/out.prn").c_str());
       },
       "out.prn", 0, "real.prn"},
      {"a link to no file yet",
       [](const std::string& d) { (void)!::symlink("later.prn", (d + "/out.prn").c_str()); },
       "out.prn", 0, "later.prn"},
      {"a link to a device",
       [](const std::string& d) { (void)!::symlink("/dev/null", (d + "/out.prn").c_str()); },
       "out.prn", 0, ""},
      {"a file nobody may write",
       [](const std::string& d) {
         put_file(d + "/out.prn", "old");
         ::chmod((d + "/out.prn").c_str(), 0444);
       },
       "out.prn", kPermissionDenied, ""},
      {"a link to a file nobody may write",
       [](const std::string& d) {
         put_file(d + "/real.prn", "old");
         ::chmod((d + "/real.prn").c_str(), 0444);
         (void)!::symlink("real.prn", (d + "/out.prn").c_str());
       },
       "out.prn", kPermissionDenied, ""},
  };
  int n = 0;
  for (const Case& c : cases) {
    for (const std::string form : {"", "raw:", "text:"}) {
      SCOPED_TRACE(std::string(c.name) + ", form '" + form + "'");
      const std::string dir = at("case" + std::to_string(++n));
      std::filesystem::create_directory(dir);
      c.make(dir);
      const std::string path = dir + "/" + c.target;
      struct stat before {};
      bool was_link = ::lstat(path.c_str(), &before) == 0 && S_ISLNK(before.st_mode);
      ports.map("lpt2", test::target(form + path));
      auto o = ports.open("lpt2", drives, screen);
      ASSERT_EQ(o.error, c.error);
      if (c.error == 0) {
        OutputChannel channel;
        channel.attach(std::move(o.sink), "lpt2:");
        channel.put("NEW LINE\r\n");
        ASSERT_EQ(channel.flush(), 0);
        if (*c.replaced) {
          EXPECT_NE(test::read_file(dir + "/" + c.replaced), "NEW LINE\r\n");
        }
        EXPECT_EQ(channel.close(), 0);
      }
      struct stat after {};
      EXPECT_EQ(::lstat(path.c_str(), &after) == 0 && S_ISLNK(after.st_mode), was_link)
          << "a link stays a link";
      if (*c.replaced) {
        EXPECT_EQ(test::read_file(dir + "/" + c.replaced),
                  form == "text:" ? "NEW LINE\n" : "NEW LINE\r\n");
      }
      if (c.error != 0) {
        EXPECT_EQ(test::read_file(path), "old");
      }
      for (const auto& e : std::filesystem::directory_iterator(dir))
        EXPECT_NE(e.path().filename().string()[0], '.') << "left behind: " << e.path();
    }
  }
}

// A link that another user put in a sticky folder everyone may write (/tmp) is not
// followed, as the kernel's link protection would not: the file it names is not
// replaced. One of the user's own there is followed.
TEST_F(PrinterWaitsHost, ALinkAnotherUserPutInASharedFolderIsNotFollowed) {
  if (::geteuid() != 0) GTEST_SKIP() << "making a link of another user's takes root";
  const std::string shared = at("shared");
  std::filesystem::create_directory(shared);
  ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
  put_file(at("victim"), "precious");
  for (bool theirs : {true, false}) {
    SCOPED_TRACE(theirs ? "another user's link" : "the user's own link");
    const std::string link = shared + (theirs ? "/theirs.prn" : "/mine.prn");
    ASSERT_EQ(::symlink(at("victim").c_str(), link.c_str()), 0);
    if (theirs) {
      ASSERT_EQ(::lchown(link.c_str(), 65534, 65534), 0);
    }
    ports.map("lpt2", test::target(link));
    auto o = ports.open("lpt2", drives, screen);
    EXPECT_EQ(o.error, theirs ? kPermissionDenied : 0);
    if (o.error == 0) {
      OutputChannel channel;
      channel.attach(std::move(o.sink), "lpt2:");
      channel.put("LISTING\r\n");
      EXPECT_EQ(channel.close(), 0);
    }
    EXPECT_EQ(test::read_file(at("victim")), theirs ? "precious" : "LISTING\r\n");
  }
}

// The listing that replaces a file keeps its permissions (not its set-id bits) and, for
// root, its owner: the file stays its owner's to print to again.
TEST_F(PrinterWaitsHost, AReplacedFileKeepsItsOwnerAndPermissions) {
  const uid_t owner = ::geteuid() == 0 ? 65534 : ::geteuid();
  for (const std::string form : {"", "text:"}) {
    SCOPED_TRACE(form);
    const std::string path = at("owned" + std::to_string(form.size()) + ".prn");
    put_file(path, "old");
    ASSERT_EQ(::chmod(path.c_str(), 02640), 0);
    ASSERT_EQ(::chown(path.c_str(), owner, static_cast<gid_t>(-1)), 0);
    OutputChannel channel;
    ASSERT_TRUE(open_channel(channel, form + path));
    channel.put("NEW LINE\r\n");
    ASSERT_EQ(channel.close(), 0);
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(st.st_uid, owner);
    EXPECT_NE(test::read_file(path), "old");
  }
}

// Two runs on one target: each leaves its whole listing there, the last one to end
// winning, never a mixture.
TEST_F(PrinterWaitsHost, TwoRunsOnOneFileEachLeaveAWholeListing) {
  const std::string path = at("shared.prn");
  OutputChannel first;
  OutputChannel second;
  ASSERT_TRUE(open_channel(first, path));
  ASSERT_TRUE(open_channel(second, path));
  const std::string a(100000, 'a');
  const std::string b(50000, 'b');
  first.put(a);
  second.put(b);
  ASSERT_EQ(first.flush(), 0);
  ASSERT_EQ(second.flush(), 0);
  ASSERT_EQ(second.close(), 0);
  EXPECT_TRUE(test::read_file(path) == b);
  ASSERT_EQ(first.close(), 0);
  EXPECT_TRUE(test::read_file(path) == a);
}

// A listing whose file was not written (a full disk, then Q) leaves the file as it was,
// and the line on where the listing went says so.
TEST_F(PrinterWaitsHost, AFileNotWrittenIsSaidToKeepItsOldContents) {
  struct Case {
    bool old_file;
    const char* said;
  } cases[] = {{true, " keeps its old contents (LPT2, text, 0 pages)"},
               {false, " was not made (LPT2, text, 0 pages)"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.said);
    const std::string path = at(c.old_file ? "kept.txt" : "never.txt");
    if (c.old_file) tmp.file("kept.txt", "old listing");
    OutputChannel channel;
    ASSERT_TRUE(open_channel(channel, "text:" + path));
    channel.put("NEW LINE\r\n");
    channel.discard();
    EXPECT_EQ(test::read_file(path), c.old_file ? "old listing" : "");
    std::string report = report_text(ports.reports());
    EXPECT_NE(report.find("stelvan: the listing was not written: "), std::string::npos) << report;
    EXPECT_NE(report.find(std::string("/") + (c.old_file ? "kept.txt" : "never.txt") + c.said),
              std::string::npos)
        << report;
  }
}

}  // namespace
}  // namespace stelvan
