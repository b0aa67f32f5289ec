// Input channels: text files read through a fixed 64 KiB buffer, so that memory stays the
// same for any file or line and a line costs time in its length only. Pipes and devices
// are read without waiting: the reader waits for them between its own event checks.
#include "platform/source_file.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/control_bytes.h"
#include "platform/error_numbers.h"

namespace stelvan {

namespace {

constexpr size_t kBufferSize = 64 * 1024;
constexpr char kCarriageReturn = 13;
constexpr char kLineFeed = 10;
constexpr char kEndOfFile = 26;

}  // namespace

int SourceFile::open(const std::string& host_path) {
  close();
  // Without O_NONBLOCK, opening a pipe would wait for its writer beyond the user's reach.
  int fd = ::open(host_path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return host_file_error(errno);
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    int error = host_file_error(errno);
    ::close(fd);
    return error;
  }
  if (S_ISDIR(st.st_mode)) {
    ::close(fd);
    return kAccessError;
  }
  fd_ = fd;
  waits_ = !S_ISREG(st.st_mode);
  buf_.resize(kBufferSize);
  pos_ = len_ = eof_mark_ = 0;
  eof_ = false;
  skip_lf_ = false;
  return 0;
}

void SourceFile::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  pos_ = len_ = eof_mark_ = 0;
  eof_ = false;
  skip_lf_ = false;
  std::vector<char>().swap(buf_);
}

int SourceFile::fill() {
  if (waits_) {
    // A pipe without a writer yet reports nothing here (a read would give its end).
    pollfd ready{fd_, POLLIN, 0};
    int n = ::poll(&ready, 1, 0);
    if (n == 0 || (n < 0 && errno == EINTR)) return kNoDataYet;
  }
  for (;;) {
    ssize_t n = ::read(fd_, buf_.data(), buf_.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return kNoDataYet;
    if (n < 0) return kDeviceIoError;
    pos_ = 0;
    len_ = static_cast<size_t>(n);
    eof_ = n == 0;
    const void* mark = std::memchr(buf_.data(), kEndOfFile, len_);
    eof_mark_ = mark ? static_cast<size_t>(static_cast<const char*>(mark) - buf_.data()) : len_;
    return 0;
  }
}

int SourceFile::load_more() {
  for (;;) {
    if (pos_ == len_) {
      if (eof_ || fd_ < 0) return 0;
      int error = fill();
      if (error != 0 || eof_) return error;
    }
    if (skip_lf_) {
      // The line feed of a CR LF line end that the last buffer cut apart.
      skip_lf_ = false;
      if (buf_[pos_] == kLineFeed) {
        ++pos_;
        continue;
      }
    }
    return 0;
  }
}

std::string_view SourceFile::take_piece(size_t most, bool& line_end) {
  const char* begin = buf_.data() + pos_;
  // The text of this buffer ends at its first code 26.
  size_t n = std::min(most, eof_mark_ - pos_);
  const char* end = static_cast<const char*>(std::memchr(begin, kCarriageReturn, n));
  line_end = end != nullptr;
  if (!line_end) {
    pos_ += n;
    return {begin, n};
  }
  size_t length = static_cast<size_t>(end - begin);
  pos_ += length + 1;
  if (pos_ == len_)
    skip_lf_ = true;
  else if (buf_[pos_] == kLineFeed)
    ++pos_;
  return {begin, length};
}

std::string_view SourceFile::plain_line(size_t most) const {
  // The text of this buffer ends at its first code 26.
  std::string_view text(buf_.data() + pos_, std::min(most + 1, eof_mark_ - pos_));
  size_t end = find_control_byte(text, 0);
  if (end == text.size() || text[end] != kCarriageReturn) return {};
  // A CR that ends the buffer may have its LF in the next one.
  if (pos_ + end + 1 == len_) return {};
  size_t with_end = end + (buf_[pos_ + end + 1] == kLineFeed ? 2 : 1);
  return {buf_.data() + pos_, with_end};
}

void SourceFile::wait_for_data(int ms) const {
  pollfd ready{fd_, POLLIN, 0};
  ::poll(&ready, 1, ms);
}

}  // namespace stelvan
