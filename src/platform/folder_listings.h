// Host folders as the drives see them: each folder's entries listed once while the
// folder stays unchanged, the name each entry is shown by, and the entry a DOS name
// stands for (found by looking up its case forms one by one where that is quicker than
// reading the folder).
#pragma once
#include <sys/stat.h>

#include <cstddef>
#include <ctime>
#include <functional>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/dos_names.h"

namespace stelvan {

// Host folders as listed, each kept while the folder is unchanged, so that walking the
// same path again (the program's own folder, the source's folder) reads no folder twice.
// A folder counts as unchanged while its identity and its modification and change times
// are those seen when it was listed. That holds only for a folder whose times were older
// than the clock's tick read before the folder was: a later change, even one between the
// look at its times and the reading of its entries, then bears a later time. A folder
// changed within the tick is listed again each time, as a change in the same tick could
// leave its times as they were.
class FolderListings {
 public:
  FolderListings();
  // The entries of `folder` (valid until the next call), or the error of reading it:
  // with their shown names (see name_entries), or only as read when `shown` is false.
  int list(const std::string& folder, const std::vector<Named>*& names, bool shown = true);
  // The entries of `folder` of one kind (see name_kind), hidden ones left out, with their
  // shown names (valid until the next call): the few entries that one name's shown name
  // depends on, named without naming the whole folder.
  int list_kind(const std::string& folder, const std::string& kind,
                const std::vector<Named>*& names);

  void set_clock(std::function<timespec()> clock) { clock_ = std::move(clock); }
  size_t reads() const { return reads_; }

 private:
  struct Listed {
    struct stat seen {};
    bool settled = false;
    bool named = false;  // the names are sorted and have their shown names
    std::vector<Named> names;
    // The entries of each kind asked for, with their shown names.
    std::unordered_map<std::string, std::vector<Named>> kinds;
  };
  // The listing of `folder`, read again unless it is unchanged since it was read.
  int listing(const std::string& folder, Listed*& kept);

  std::map<std::string, Listed> listed_;
  size_t entries_ = 0;
  std::function<timespec()> clock_;
  size_t reads_ = 0;  // folders read from the host so far
};

// The name an existing entry of a host folder is shown by.
std::string shown_name(FolderListings& listings, const std::string& folder,
                       const std::string& host_name);

struct Found {
  int error = 0;  // 0, kFileNotFound, or a listing error
  std::string host;
  std::string shown;
};
// The host entry a DOS name stands for in a folder: the exact host name first, then a
// shown name (plain or alias) in any case, then a host name in any case.
Found find_entry(FolderListings& listings, const std::string& folder, const std::string& name);

}  // namespace stelvan
