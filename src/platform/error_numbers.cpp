// Host file failures as the program's error numbers, and places of failure as numbers:
// a small hash of the source file's name and the line.
#include "platform/error_numbers.h"

#include <cerrno>
#include <string_view>

namespace stelvan {

// ENOENT gives 53 even when it is a folder on the way that is missing, because errno does not tell
// the two apart. A caller that needs 76 for that case has to choose it before calling here, as
// open_disk_file does.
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
    // A file over the size limit and a used-up quota count as a full disk.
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

// The views point at string literals, so they stay valid for the whole run.
std::string_view error_message(int number) {
  switch (number) {
    case 5:
      return "ILLEGAL FUNCTION CALL";
    case 6:
      return "OVERFLOW";
    case 7:
      return "OUT OF MEMORY";
    case 9:
      return "SUBSCRIPT OUT OF RANGE";
    case 14:
      return "OUT OF STRING SPACE";
    case 24:
      return "DEVICE TIME OUT";
    case 25:
      return "DEVICE FAULT";
    case 27:
      return "OUT OF PAPER";
    case 52:
      return "BAD FILE NUMBER";
    case 53:
      return "FILE NOT FOUND";
    case 55:
      return "FILE ALREADY OPEN";
    case 57:
      return "DEVICE I/O ERROR";
    case 58:
      return "FILE ALREADY EXISTS";
    case 61:
      return "DISK FULL";
    case 62:
      return "INPUT PAST END";
    case 64:
      return "BAD FILE NAME";
    case 67:
      return "TOO MANY FILES";
    case 68:
      return "DEVICE UNAVAILABLE";
    case 69:
      return "COMMUNICATIONS BUFFER OVERFLOW";
    case 70:
      return "PERMISSION DENIED";
    case 71:
      return "DISK NOT READY";
    case 72:
      return "DISK MEDIA ERROR";
    case 74:
      return "RENAME ACROSS DISKS";
    case 75:
      return "PATH / FILE ACCESS ERROR";
    case 76:
      return "PATH NOT FOUND";
    default:
      return "";
  }
}

// Only the name after the last slash is hashed (32-bit FNV-1a), so the number does not depend on
// the folder the program was built in. Source files of the same name in different folders share
// their numbers.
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
