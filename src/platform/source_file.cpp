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

#include "platform/control_index.h"
#include "platform/error_numbers.h"
#include "platform/temp_files.h"

namespace stelvan {

namespace {

constexpr size_t kBufferSize = 64 * 1024;
constexpr char kCarriageReturn = 13;
constexpr char kLineFeed = 10;

}  // namespace

int SourceFile::open(const std::string& host_path, LineEnds line_ends) {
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
  size_ = waits_ ? -1 : static_cast<int64_t>(st.st_size);
  bytes_read_ = 0;
  line_ends_ = line_ends;
  lf_ends_ = line_ends == LineEnds::unix;
  code_26_ends_ = true;
  if (buf_.size() != kBufferSize + kCopySlack) buf_.resize(kBufferSize + kCopySlack, 0);
  controls_.reserve(kBufferSize / 64 + 1);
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
  buf_.resize(0, 0);
  std::vector<uint64_t>().swap(controls_);
}

int SourceFile::read_head(size_t most, std::string& head) const {
  head.resize(most);
  size_t got = 0;
  while (got < most) {
    ssize_t n = ::pread(fd_, head.data() + got, most - got, static_cast<off_t>(got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      head.clear();
      return kDeviceIoError;
    }
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  head.resize(got);
  return 0;
}

int SourceFile::read_instead(std::string_view text) {
  int fd = create_spool_file();
  if (fd < 0) return host_file_error(errno);
  if (!write_all(fd, text.data(), text.size()) || ::lseek(fd, 0, SEEK_SET) != 0) {
    int error = host_file_error(errno);
    ::close(fd);
    return error;
  }
  ::close(fd_);
  fd_ = fd;
  waits_ = false;
  size_ = static_cast<int64_t>(text.size());
  line_ends_ = LineEnds::dos;
  lf_ends_ = false;
  code_26_ends_ = false;
  return 0;
}

int SourceFile::fill() {
  if (waits_) {
    // A pipe without a writer yet reports nothing here (a read would give its end).
    pollfd ready{fd_, POLLIN, 0};
    int n = ::poll(&ready, 1, 0);
    if (n == 0 || (n < 0 && errno == EINTR)) return kNoDataYet;
  }
  for (;;) {
    ssize_t n = ::read(fd_, buf_.data(), kBufferSize);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return kNoDataYet;
    if (n < 0) return kDeviceIoError;
    pos_ = 0;
    len_ = static_cast<size_t>(n);
    bytes_read_ += len_;
    eof_ = n == 0;
    // A 0 after the data, so that a CR at its end is not taken for one of a CR LF by
    // the bytes an earlier read left there.
    buf_[len_] = 0;
    // The control codes as bits, found in one pass with the first code 26, so that the
    // lines that hold none are told apart without a search of their own; the 0 after
    // the data has its bit too, so that a walk over the bits stops there. Every word is
    // written: no clearing beforehand.
    controls_.resize(len_ / 64 + 1);
    eof_mark_ = std::min(len_, index_control_bytes(buf_.data(), len_ + 1, controls_.data()));
    // A text read instead of the file runs to its own end: a code 26 is one of its bytes.
    if (!code_26_ends_) eof_mark_ = len_;
    if (line_ends_ == LineEnds::auto_detect) {
      // Decided once, by the first buffer load: the first 64 KiB of a file.
      lf_ends_ = std::memchr(buf_.data(), kLineFeed, len_) != nullptr &&
                 std::memchr(buf_.data(), kCarriageReturn, len_) == nullptr;
      line_ends_ = lf_ends_ ? LineEnds::unix : LineEnds::dos;
    }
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
  const size_t start = pos_;
  // The text of this buffer ends at its first code 26. The line end is the first control
  // code that is a CR, or an LF read the unix way.
  const size_t limit = std::min(start + most, eof_mark_);
  size_t end = next_control(start, limit);
  piece_controls_ = false;
  while (end < limit && buf_[end] != kCarriageReturn && !(lf_ends_ && buf_[end] == kLineFeed)) {
    piece_controls_ = true;
    end = next_control(end + 1, limit);
  }
  line_end = end < limit;
  if (!line_end) {
    pos_ = limit;
    return {buf_.data() + start, limit - start};
  }
  pos_ = end + 1;
  if (buf_[end] == kLineFeed) return {buf_.data() + start, end - start};
  if (pos_ == len_)
    skip_lf_ = true;
  else if (buf_[pos_] == kLineFeed)
    ++pos_;
  return {buf_.data() + start, end - start};
}

void SourceFile::wait_for_data(int ms) const {
  pollfd ready{fd_, POLLIN, 0};
  ::poll(&ready, 1, ms);
}

}  // namespace stelvan
