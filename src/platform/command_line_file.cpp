// The check of a source file named on the command line, and its DOS path.
#include "platform/command_line_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace stelvan {

CommandLineFile command_line_file(Drives& drives, const std::string& path,
                                  const std::string& start_folder) {
  namespace fs = std::filesystem;
  CommandLineFile f;
  if (path.empty()) {
    f.problem = std::strerror(ENOENT);
    return f;
  }
  fs::path full = fs::path(path).is_absolute() ? fs::path(path) : fs::path(start_folder) / path;
  // Without blocking, so that a named pipe is refused instead of waited for.
  int fd = ::open(full.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    f.problem = std::strerror(errno);
    return f;
  }
  struct stat st {};
  int status = ::fstat(fd, &st);
  int fstat_errno = errno;
  ::close(fd);
  if (status != 0) {
    f.problem = std::strerror(fstat_errno);
    return f;
  }
  if (S_ISDIR(st.st_mode)) {
    f.problem = std::strerror(EISDIR);
    return f;
  }
  if (!S_ISREG(st.st_mode)) {
    f.problem = "not a regular file";
    return f;
  }
  // The folder as the host found it (symbolic links and ".." taken as the host takes
  // them); the file keeps the name it was given.
  std::error_code ec;
  fs::path folder = fs::canonical(full.parent_path(), ec);
  if (ec) {
    f.problem = ec.message();
    return f;
  }
  std::string dos = drives.dos_path_for_host((folder / full.filename()).string());
  if (dos.empty()) {
    f.problem = "not on any drive (see --drive)";
    return f;
  }
  // The DOS path goes on the command tail as one word, and must open this very file.
  Drives::Resolved back = drives.resolve_existing(dos);
  struct stat back_st {};
  if (dos.find(' ') != std::string::npos || back.error != 0 ||
      ::stat(back.host_path.c_str(), &back_st) != 0 || back_st.st_dev != st.st_dev ||
      back_st.st_ino != st.st_ino) {
    f.problem = "no DOS name leads to it";
    return f;
  }
  f.dos_path = dos;
  return f;
}

}  // namespace stelvan
