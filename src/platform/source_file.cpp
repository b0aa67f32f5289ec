// Input channels: text files read line by line through a fixed 64 KiB buffer, so that
// memory stays the same for any file size and a line costs time in its length only.
#include "platform/source_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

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
  int fd = ::open(host_path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return host_file_error(errno);
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    return kAccessError;
  }
  fd_ = fd;
  buf_.resize(kBufferSize);
  pos_ = len_ = 0;
  eof_ = false;
  read_error_ = 0;
  skip_lf_ = false;
  partial_.clear();
  in_line_ = false;
  return 0;
}

void SourceFile::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  pos_ = len_ = 0;
  eof_ = false;
  read_error_ = 0;
  skip_lf_ = false;
  partial_.clear();
  in_line_ = false;
  std::vector<char>().swap(buf_);
}

bool SourceFile::fill() {
  if (eof_ || fd_ < 0) return false;
  for (;;) {
    ssize_t n = ::read(fd_, buf_.data(), buf_.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      read_error_ = kDeviceIoError;
      return false;
    }
    read_error_ = 0;
    if (n == 0) {
      eof_ = true;
      return false;
    }
    pos_ = 0;
    len_ = static_cast<size_t>(n);
    const void* mark = std::memchr(buf_.data(), kEndOfFile, len_);
    eof_mark_ = mark ? static_cast<size_t>(static_cast<const char*>(mark) - buf_.data()) : len_;
    return true;
  }
}

size_t SourceFile::rest_of_line_length() {
  off_t at = ::lseek(fd_, 0, SEEK_CUR);
  if (at < 0) return 0;
  std::vector<char> look(buf_.size());
  size_t length = 0;
  for (;;) {
    ssize_t n = ::pread(fd_, look.data(), look.size(), at + static_cast<off_t>(length));
    if (n <= 0) return length;
    const char* p = look.data();
    const void* cr = std::memchr(p, kCarriageReturn, static_cast<size_t>(n));
    const void* eof = std::memchr(p, kEndOfFile, static_cast<size_t>(n));
    const char* stop = static_cast<const char*>(cr ? cr : eof);
    if (cr && eof) stop = std::min(static_cast<const char*>(cr), static_cast<const char*>(eof));
    if (stop) return length + static_cast<size_t>(stop - p);
    length += static_cast<size_t>(n);
  }
}

bool SourceFile::available() {
  for (;;) {
    if (pos_ == len_ && !fill()) return false;
    if (skip_lf_) {
      skip_lf_ = false;
      if (buf_[pos_] == kLineFeed) {
        ++pos_;
        continue;
      }
    }
    return true;
  }
}

bool SourceFile::at_end() {
  if (fd_ < 0) return true;
  if (in_line_) return false;
  // A read error is not the end: the next read_line reports it.
  if (!available()) return read_error_ == 0;
  return buf_[pos_] == kEndOfFile;
}

int SourceFile::read_line(std::string& line) {
  line.clear();
  if (fd_ < 0) return kInputPastEnd;
  if (in_line_) {
    line.swap(partial_);
  } else {
    if (at_end()) return kInputPastEnd;
    in_line_ = true;
  }
  for (;;) {
    if (!available()) {
      if (read_error_ != 0) {
        partial_.swap(line);
        line.clear();
        return read_error_;
      }
      break;  // the last line ends at the end of the data
    }
    const char* begin = buf_.data() + pos_;
    const char* end = buf_.data() + len_;
    // The line ends at a carriage return, or at the end-of-file mark of this buffer.
    const char* mark = buf_.data() + std::max(eof_mark_, pos_);
    const char* stop = static_cast<const char*>(
        std::memchr(begin, kCarriageReturn, static_cast<size_t>(mark - begin)));
    if (stop == nullptr) stop = mark;
    line.append(begin, stop);
    pos_ += static_cast<size_t>(stop - begin);
    if (stop == end) {
      // A line longer than the buffer: its storage is made as large as the line once,
      // instead of growing (and being copied) again and again.
      if (line.size() == static_cast<size_t>(end - begin) && line.capacity() < 2 * buf_.size())
        line.reserve(line.size() + rest_of_line_length());
      continue;
    }
    if (*stop == kCarriageReturn) {
      ++pos_;
      skip_lf_ = true;
    }
    break;  // a code 26 stays in the buffer: the file is at its end
  }
  in_line_ = false;
  return 0;
}

}  // namespace stelvan
