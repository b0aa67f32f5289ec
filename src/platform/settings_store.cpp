// The settings file read and replaced with POSIX calls.
#include "platform/settings_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/error_numbers.h"
#include "platform/temp_files.h"

namespace stelvan {

// Reads a file in chunks of up to 4096 bytes until read gives 0, and saves through a temporary
// file that is written, synced, closed and then renamed over the target. After a failed read,
// bytes may hold the part read so far.
int HostSettingsStore::read(const std::string& host_path, std::string& bytes) {
  bytes.clear();
  int fd = ::open(host_path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return host_file_error(errno);
  char buffer[4096];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      // Taken before close, which may change errno.
      int error = host_file_error(errno);
      ::close(fd);
      return error;
    }
    if (n == 0) break;
    bytes.append(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
  return 0;
}

int HostSettingsStore::replace(const std::string& host_path, std::string_view bytes) {
  // A fresh file of a name of its own: a link or a file left at some name is never
  // written through.
  std::string temp;
  int fd = create_beside(host_path, temp);
  if (fd < 0) return host_file_error(errno);
  // The errno comes in by value, so the close and unlink here cannot alter the error reported.
  auto fail = [&](int host_errno) {
    if (fd >= 0) ::close(fd);
    ::unlink(temp.c_str());
    return host_file_error(host_errno);
  };
  struct stat old {};
  if (::stat(host_path.c_str(), &old) == 0 && S_ISREG(old.st_mode))
    (void)::fchmod(fd, old.st_mode & 07777);
  size_t done = 0;
  while (done < bytes.size()) {
    // A write may take only part: after 3000 of 5000 bytes, the next starts at offset 3000 with
    // 2000 left.
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(errno);
    }
    if (n == 0) return fail(EIO);
    done += static_cast<size_t>(n);
  }
  if (::fsync(fd) != 0) return fail(errno);
  int closed = ::close(fd);
  // Keeps fail from closing the descriptor a second time.
  fd = -1;
  if (closed != 0) return fail(errno);
  if (::rename(temp.c_str(), host_path.c_str()) != 0) return fail(errno);
  return 0;
}

}  // namespace stelvan
