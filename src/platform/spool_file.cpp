// The spool file: an unnamed temporary file, written and read with pwrite and pread.
#include "platform/spool_file.h"

#include <unistd.h>

#include <cerrno>

#include "platform/temp_files.h"

namespace stelvan {

SpoolFile::~SpoolFile() {
  if (fd_ >= 0) ::close(fd_);
}

bool SpoolFile::open() {
  if (fd_ < 0) fd_ = create_spool_file();
  return fd_ >= 0;
}

bool SpoolFile::append(const char* data, size_t n) {
  while (n > 0) {
    ssize_t done = ::pwrite(fd_, data, n, static_cast<off_t>(size_));
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) return false;
    data += done;
    n -= static_cast<size_t>(done);
    size_ += static_cast<uint64_t>(done);
  }
  return true;
}

bool SpoolFile::read_at(uint64_t offset, char* data, size_t n) const {
  while (n > 0) {
    ssize_t done = ::pread(fd_, data, n, static_cast<off_t>(offset));
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) return false;
    data += done;
    n -= static_cast<size_t>(done);
    offset += static_cast<uint64_t>(done);
  }
  return true;
}

}  // namespace stelvan
