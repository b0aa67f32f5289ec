// The copy of a stream source into an unnamed private temporary file (the spool file of
// the printers, which goes when it is closed).
#include "platform/stream_copy.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/run_signals.h"
#include "platform/temp_files.h"

namespace stelvan {

bool is_stream_path(const std::string& host_path) {
  struct stat st {};
  if (::stat(host_path.c_str(), &st) != 0) return false;
  return S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode) || S_ISSOCK(st.st_mode);
}

StreamCopy copy_stream(const std::string& host_path) {
  StreamCopy copy;
  int in = STDIN_FILENO;
  if (!host_path.empty()) {
    // Without blocking: the data, and a FIFO's writer, are waited for with the stop
    // signals.
    in = ::open(host_path.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (in < 0) {
      copy.problem = std::strerror(errno);
      return copy;
    }
  }
  const std::string folder = temporary_folder();
  int out = create_spool_file();
  if (out < 0) {
    copy.problem = "cannot make a temporary file in " + folder + ": " + std::strerror(errno);
    if (in != STDIN_FILENO) ::close(in);
    return copy;
  }
  std::vector<char> buffer(64 * 1024);
  for (;;) {
    // Until the stream has bytes or its end (a FIFO tells its end only after a writer
    // has come and gone), or a stop signal comes.
    pollfd waits[2] = {{in, POLLIN, 0}, {signal_wake_fd(), POLLIN, 0}};
    if (::poll(waits, waits[1].fd >= 0 ? 2 : 1, -1) < 0 && errno != EINTR) {
      copy.problem = std::strerror(errno);
      break;
    }
    if (waits[1].revents != 0) drain_signal_wakes();
    if (take_stop_signal()) {
      copy.problem = "stopped before its end";
      copy.stopped = true;
      break;
    }
    if (waits[0].revents == 0) continue;
    ssize_t n = ::read(in, buffer.data(), buffer.size());
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n < 0) {
      copy.problem = std::strerror(errno);
      break;
    }
    if (n == 0) break;
    if (!write_all(out, buffer.data(), static_cast<size_t>(n))) {
      copy.problem =
          "cannot copy it to a temporary file in " + folder + ": " + std::strerror(errno);
      break;
    }
    copy.size += static_cast<uint64_t>(n);
  }
  if (in != STDIN_FILENO) ::close(in);
  if (!copy.problem.empty()) {
    ::close(out);
    return copy;
  }
  copy.host_path = "/proc/self/fd/" + std::to_string(out);
  return copy;
}

}  // namespace stelvan
