// Host file failures as the program's error numbers.
#include "platform/error_numbers.h"

#include <cerrno>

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

}  // namespace stelvan
