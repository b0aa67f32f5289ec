// DOS drives over host folders: drive letters, a current directory per drive,
// resolution of DOS paths to host paths, and the directory search with DOS masks (the
// names in dos_names.h, the folders as listed in folder_listings.h).
// Failures are returned as the program's error numbers (0: none).
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/device_failure.h"

namespace stelvan {

struct DirEntry {
  // As shown to the user, in code page 437: the upper-case 8.3 name, or its NAME~N.EXT
  // alias; the letters of a UTF-8 host name that code page 437 has are kept.
  std::string dos_name;
  std::string host_name;  // the entry's name in the host folder
  bool directory = false;
  uint64_t size = 0;
  int64_t mtime = 0;  // seconds since the epoch
};

class FolderListings;

class Drives {
 public:
  Drives();
  // Maps a drive letter (either case) to a host folder.
  void map(char letter, const std::string& host_folder);
  bool is_mapped(char letter) const;
  std::string host_folder(char letter) const;
  // The bytes free for the user on the drive's host folder; 0 when it cannot be told.
  uint64_t free_bytes(char letter) const;

  char current_drive() const { return current_; }  // upper case
  // 0, or 5 (illegal function call) when the letter names no mapped drive.
  int set_current_drive(char letter);
  // The current directory of a drive in DOS form: "\" or "\SUB\DIR".
  std::string current_directory(char letter) const;
  // 0, or 76 when the directory does not exist.
  int set_current_directory(char letter, std::string_view dos_dir);
  // Drive letter, ":", and the current directory of the current drive, e.g. C:\WORK.
  std::string current_directory_text() const;

  struct Resolved {
    int error = 0;
    std::string host_path;
  };
  // An existing file or folder. Errors: 64 bad name (empty, wildcards), 71 drive not
  // mapped, 76 a folder on the way missing, 53 the last name missing.
  Resolved resolve_existing(std::string_view dos_path);
  // A file to be created or emptied: its folder must exist; an existing entry matched
  // case-insensitively (or by its alias) is reused.
  Resolved resolve_new(std::string_view dos_path);

  // Directory search for a search path with an optional mask ("C:\SUB\*.BAS"; a path
  // ending in ":" or "\" means *.*). Ordinary files and folders only, hidden ones left
  // out; "." and ".." first in a subfolder, then the rest by name. Errors: 71 drive
  // not mapped or unreadable, 76 folder missing, 53 nothing matches.
  int search(std::string_view search_path, std::vector<DirEntry>& out);
  // The directory entry of one existing file (for the title page's directory line).
  int entry(std::string_view dos_path, DirEntry& out);

  // A source read from a stream, copied to the host file host_path, stands in for the
  // DOS path dos_path (matched in any case): that path resolves to the copy, and its
  // directory entry is `shown` (name, size and time of the stream, not of the copy).
  void add_stand_in(const std::string& dos_path, const std::string& host_path,
                    const DirEntry& shown);

  // The DOS form of a host path under the mapped drives (the deepest mapping wins),
  // e.g. /usr/local/bin/stelvan -> C:\USR\LOCAL\BIN\STELVAN; "" when none maps it.
  std::string dos_path_for_host(const std::string& host_path) const;

  // The operating system's record of a drive that was not ready (its letter and code),
  // kept until the error mechanism takes it for the error report.
  std::optional<DeviceFailure> take_failure();
  // Records that a drive was not ready; returns 71 for the caller to report.
  int not_ready(char letter);

 private:
  std::map<char, std::string> folders_;
  std::map<char, std::string> current_dirs_;
  char current_ = 'C';
  std::optional<DeviceFailure> failure_;
  struct StandIn {
    std::string dos_path;  // upper case
    std::string host_path;
    DirEntry shown;
  };
  std::vector<StandIn> stand_ins_;
  const StandIn* stand_in(std::string_view dos_path) const;
  // The host folders listed so far (kept while unchanged).
  std::shared_ptr<FolderListings> listings_;
};

}  // namespace stelvan
