// The file printer: a host file written blocking, or a replacement renamed into place.
#include "platform/file_sink.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "platform/error_numbers.h"
#include "platform/temp_files.h"

namespace stelvan {

namespace {

// True when the link at `link` may be followed: not one that another user put in a
// sticky folder that everyone may write (/tmp), unless that user owns the folder; the
// rule the kernel's link protection applies when it opens a file through a link.
bool may_follow(const std::string& link, const struct stat& st) {
  size_t slash = link.find_last_of('/');
  std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : link.substr(0, slash);
  struct stat f {};
  if (::stat(folder.c_str(), &f) != 0) return false;
  bool shared = (f.st_mode & S_ISVTX) != 0 && (f.st_mode & S_IWOTH) != 0;
  return !shared || st.st_uid == ::geteuid() || st.st_uid == f.st_uid;
}

// The file a path finally names: its symbolic links followed one by one, a link whose
// target does not exist yet naming that target; the path itself after 40 links; "" for
// a link that may not be followed.
std::string final_file(const std::string& path) {
  std::string at = path;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st {};
    if (::lstat(at.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return at;
    if (!may_follow(at, st)) return "";
    std::string target(PATH_MAX, '\0');
    ssize_t n = ::readlink(at.c_str(), target.data(), target.size());
    if (n <= 0) return at;
    target.resize(static_cast<size_t>(n));
    size_t slash = at.find_last_of('/');
    if (target[0] != '/' && slash != std::string::npos) target.insert(0, at, 0, slash + 1);
    at = std::move(target);
  }
  return path;
}

// True when the user may write the existing file st at path. The superuser may write any
// file, yet one that nobody may write is refused to it too.
bool may_write(const std::string& path, const struct stat& st) {
  if (::geteuid() == 0) return (st.st_mode & 0222) != 0;
  return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0;
}

class FileSink : public Sink {
 public:
  FileSink(int fd, char drive, std::string temp_path, std::string final_path,
           std::shared_ptr<PrinterReport> report)
      : fd_(fd),
        drive_(drive),
        temp_path_(std::move(temp_path)),
        final_path_(std::move(final_path)),
        report_(std::move(report)) {}
  ~FileSink() override { close(); }
  FileSink(const FileSink&) = delete;
  FileSink& operator=(const FileSink&) = delete;

  size_t write(const char* data, size_t n, int& error) override {
    size_t done = write_to_file(fd_, data, n, error);
    if (error != 0) note_failure(error);
    return done;
  }

  // A replacement takes the old file's place once it is on the disk.
  int end() override {
    if (temp_path_.empty() || renamed_) return 0;
    int error = 0;
    if (::fsync(fd_) != 0 && errno != EINVAL) error = kDeviceIoError;
    if (error == 0 && ::rename(temp_path_.c_str(), final_path_.c_str()) != 0)
      error = host_file_error(errno);
    renamed_ = error == 0;
    if (error != 0) note_failure(error);
    return error;
  }

  int close() override {
    int error = close_descriptor(fd_);
    if (!temp_path_.empty() && !renamed_) {
      ::unlink(temp_path_.c_str());
      report_->not_written = true;
    }
    temp_path_.clear();
    if (error != 0) note_failure(error);
    return error;
  }

  std::optional<DeviceFailure> failure() const override { return failure_; }

 private:
  void note_failure(int error) { failure_ = disk_failure(drive_, error); }

  int fd_;
  char drive_;
  std::string temp_path_;  // a replacement's file beside final_path_, "" for none
  std::string final_path_;
  std::shared_ptr<PrinterReport> report_;
  bool renamed_ = false;
  std::optional<DeviceFailure> failure_;
};

}  // namespace

size_t write_to_file(int fd, const char* data, size_t n, int& error) {
  error = 0;
  // A sink whose descriptor was closed (a job handed on, a failed end) takes nothing.
  if (fd < 0) {
    error = kDeviceIoError;
    return 0;
  }
  size_t done = 0;
  while (done < n) {
    ssize_t w = ::write(fd, data + done, n - done);
    if (w > 0) {
      done += static_cast<size_t>(w);
      continue;
    }
    if (w < 0 && errno == EINTR) continue;
    error = (w < 0 && (errno == ENOSPC || errno == EDQUOT)) ? kOutOfPaper
            : (w < 0 && errno == EFBIG)                     ? kDiskFull
                                                            : kDeviceIoError;
    break;
  }
  return done;
}

int close_descriptor(int& fd) {
  if (fd < 0) return 0;
  int error = ::close(fd) != 0 && errno == EIO ? kDeviceIoError : 0;
  fd = -1;
  return error;
}

OpenedSink open_file_sink(const std::string& host_path, char drive,
                          const std::shared_ptr<PrinterReport>& report, bool replacement) {
  // A replacement takes the place of the file the path's links finally name; the links
  // stay.
  const std::string path = replacement ? final_file(host_path) : host_path;
  if (path.empty()) return OpenedSink::failed(kPermissionDenied);
  struct stat st {};
  bool exists = ::stat(path.c_str(), &st) == 0;
  if (exists && S_ISDIR(st.st_mode)) return OpenedSink::failed(kAccessError);
  // A file the user may not write is not replaced either.
  if (replacement && exists && !may_write(path, st)) return OpenedSink::failed(kPermissionDenied);
  std::string temp;
  int fd = replacement
               ? create_beside(path, temp)
               : ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0666);
  if (fd < 0) {
    // A file printer in a folder that does not exist: the folder is what is missing. A
    // full disk is out of paper, as when writing.
    int error = errno == ENOENT                      ? kPathNotFound
                : errno == ENOSPC || errno == EDQUOT ? kOutOfPaper
                                                     : host_file_error(errno);
    if (error == kDiskFull || error == kOutOfPaper)
      return OpenedSink::failed(error, disk_failure(drive, error));
    return OpenedSink::failed(error);
  }
  // The replacement has the owner (where the user may give it) and the permissions of
  // the file it replaces, not its set-id bits.
  if (replacement && exists) {
    (void)::fchown(fd, st.st_uid, st.st_gid);
    (void)::fchmod(fd, st.st_mode & 0777);
  }
  char full[PATH_MAX];
  report->where = ::realpath(path.c_str(), full) ? full : path;
  if (replacement && !exists && ::realpath(temp.c_str(), full)) {
    // The file does not exist yet: its folder's full path and its name.
    std::string real = full;
    report->where =
        real.substr(0, real.find_last_of('/') + 1) + path.substr(path.find_last_of('/') + 1);
  }
  report->old_kept = exists;
  report->opened = true;
  return OpenedSink::opened(
      std::make_unique<FileSink>(fd, drive, temp, replacement ? path : std::string(), report));
}

}  // namespace stelvan
