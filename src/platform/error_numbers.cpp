// Host file failures as the program's error numbers, and places of failure as numbers:
// a small hash of the source file's name and the line.
#include "platform/error_numbers.h"

#include <cerrno>
#include <string_view>

namespace stelvan {

int host_file_error(int host_errno) {
  switch (host_errno) {
    case ENOENT:
      return kFileNotFound;
    case ENOTDIR:
      return kPathNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
      return kPermissionDenied;
    case ENOSPC:
    case EFBIG:
    case EDQUOT:
      return kDiskFull;
    case EMFILE:
    case ENFILE:
      return kTooManyFiles;
    case EIO:
      return kDeviceIoError;
    default:
      return kAccessError;  // a folder, or another name that cannot be used so
  }
}

int32_t location_of(const std::source_location& where) {
  std::string_view file = where.file_name();
  auto slash = file.find_last_of('/');
  if (slash != std::string_view::npos) file.remove_prefix(slash + 1);
  uint32_t h = 2166136261u;
  for (char ch : file) h = (h ^ static_cast<uint8_t>(ch)) * 16777619u;
  return static_cast<int32_t>((h % 9000 + 1000) * 10000 + where.line() % 10000);
}

void raise_error(int number, const std::source_location& where) {
  throw BasicError{number, location_of(where)};
}

}  // namespace stelvan
