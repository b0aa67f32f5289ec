// Folder listings kept while unchanged, and the look-up of entries by DOS name, with
// readdir, stat and lstat.
#include "platform/folder_listings.h"

#include <dirent.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

#include "platform/ascii_case.h"
#include "platform/error_numbers.h"
#include "platform/host_paths.h"

namespace stelvan {

namespace {

// The most entries the listings kept hold together.
constexpr size_t kMostEntries = 20000;

// The entries of a folder as the host gives them, without shown names.
int read_folder(const std::string& folder, std::vector<Named>& out) {
  out.clear();
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) {
    switch (errno) {
      case EACCES:
      case EPERM:
        return kPermissionDenied;
      case EMFILE:
      case ENFILE:
        return kTooManyFiles;
      case ENOENT:
      case ENOTDIR:
        return kPathNotFound;
      default:
        return kDiskNotReady;
    }
  }
  while (const dirent* d = ::readdir(dir)) {
    std::string_view name = d->d_name;
    if (name == "." || name == "..") continue;
    out.push_back({std::string(name), "", name[0] == '.'});
  }
  ::closedir(dir);
  return 0;
}

// The host's coarse real-time clock: the clock the host stamps changes of folders with
// (a finer stamp, where the host gives one, is never earlier than it).
timespec coarse_real_time() {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
  return now;
}

// True when a folder time `changed` is older than the clock reading `now` by at least
// the step of the file system's times, so that any change after the reading bears a
// later time. A file system stamps the clock's time cut down to its step: one that keeps
// whole seconds only (no fraction) may count in steps of 2 s; the others count in steps
// of a power of ten of nanoseconds, which the fraction is a multiple of (the largest
// such power is taken; for most times that is 1 ns: the time must be earlier than the
// reading).
bool settled(const timespec& changed, const timespec& now) {
  int64_t step_ns = 1;
  if (changed.tv_nsec == 0) {
    step_ns = 2'000'000'000;
  } else {
    while (step_ns < 100'000'000 && changed.tv_nsec % (step_ns * 10) == 0) step_ns *= 10;
  }
  const int64_t age_ns =
      (int64_t{now.tv_sec} - changed.tv_sec) * 1'000'000'000 + (now.tv_nsec - changed.tv_nsec);
  return age_ns >= step_ns;
}

bool same_folder(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_mtim.tv_sec == b.st_mtim.tv_sec &&
         a.st_mtim.tv_nsec == b.st_mtim.tv_nsec && a.st_ctim.tv_sec == b.st_ctim.tv_sec &&
         a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

// The names that differ from an ASCII name only in the case of its letters are looked
// up one by one instead of reading the folder when that is quicker: in a large folder
// (the host's size of a folder grows with its entries; a few dozen bytes each) and for
// names with few letters. Returns false when the folder is to be read instead; else
// sets `found` to the names that are entries of the folder (the name itself left out
// when `other` is true), at most two of them.
bool look_up_case_variants(const std::string& folder, const std::string& name, bool other,
                           std::vector<std::string>& found) {
  constexpr size_t kBytesPerEntry = 64;
  std::vector<size_t> letters;
  for (size_t i = 0; i < name.size(); ++i) {
    auto b = static_cast<uint8_t>(name[i]);
    if (b >= 128) return false;
    if (is_ascii_letter(name[i])) letters.push_back(i);
  }
  struct stat st {};
  if (letters.size() > 11 || ::stat(folder.c_str(), &st) != 0 ||
      (size_t{1} << letters.size()) * kBytesPerEntry >= static_cast<size_t>(st.st_size))
    return false;
  found.clear();
  std::string variant = name;
  for (size_t mask = 0; mask < (size_t{1} << letters.size()); ++mask) {
    for (size_t k = 0; k < letters.size(); ++k) {
      char ch = name[letters[k]];
      variant[letters[k]] =
          static_cast<char>((mask >> k) & 1 ? (ch & ~0x20) : (ch | 0x20));  // upper : lower
    }
    if (other && variant == name) continue;
    if (::lstat(join_host(folder, variant).c_str(), &st) == 0) {
      found.push_back(variant);
      if (found.size() == 2) return true;
    } else if (errno != ENOENT) {
      return false;
    }
  }
  return true;
}

// True when another entry of the folder has the same upper-case DOS form as host_name
// (or the folder cannot be read).
bool shares_upper_form(FolderListings& listings, const std::string& folder,
                       const std::string& host_name) {
  std::vector<std::string> others;
  // A file system that ignores case finds the name itself as each of its variants: the
  // folder is read then.
  if (look_up_case_variants(folder, host_name, true, others) && others.empty()) return false;
  const std::vector<Named>* names = nullptr;
  if (listings.list(folder, names, false) != 0) return true;
  std::string want = dos_upper_form(host_name);
  return std::any_of(names->begin(), names->end(), [&](const Named& n) {
    return n.host != host_name && has_upper_form(n.host, want);
  });
}

}  // namespace

FolderListings::FolderListings() : clock_(coarse_real_time) {}

int FolderListings::listing(const std::string& folder, Listed*& kept) {
  // The clock first: whatever changes after this reading, the times show.
  const timespec now = clock_();
  struct stat st {};
  bool known = ::stat(folder.c_str(), &st) == 0;
  auto it = listed_.find(folder);
  if (!(known && it != listed_.end() && it->second.settled && same_folder(it->second.seen, st))) {
    if (it != listed_.end()) {
      entries_ -= it->second.names.size();
      listed_.erase(it);
    }
    Listed fresh;
    ++reads_;
    int error = read_folder(folder, fresh.names);
    if (error != 0) return error;
    fresh.seen = st;
    // Both times: the modification time may be put back by anyone after a change
    // (and then be as it was); the change time may not, but the modification time
    // still tells on a file system that keeps no honest change time.
    fresh.settled = known && settled(st.st_mtim, now) && settled(st.st_ctim, now);
    // Many large folders (the file finder's wanderings) do not pile up.
    if (entries_ + fresh.names.size() > kMostEntries) {
      listed_.clear();
      entries_ = 0;
    }
    entries_ += fresh.names.size();
    it = listed_.insert_or_assign(folder, std::move(fresh)).first;
  }
  kept = &it->second;
  return 0;
}

int FolderListings::list(const std::string& folder, const std::vector<Named>*& names, bool shown) {
  Listed* kept = nullptr;
  int error = listing(folder, kept);
  if (error != 0) return error;
  if (shown && !kept->named) {
    name_entries(kept->names);
    kept->named = true;
  }
  names = &kept->names;
  return 0;
}

int FolderListings::list_kind(const std::string& folder, const std::string& kind,
                              const std::vector<Named>*& names) {
  Listed* kept = nullptr;
  int error = listing(folder, kept);
  if (error != 0) return error;
  auto [it, made] = kept->kinds.try_emplace(kind);
  std::vector<Named>& of_kind = it->second;
  if (made && kept->names.size() < kMostKindEntries) {
    for (const Named& n : kept->names)
      if (!n.hidden && host_name_kind(n.host) == kind) of_kind.push_back({n.host, "", false});
    name_entries(of_kind);
  } else if (made) {
    // So many entries that an alias may keep no character of its name: the shown names
    // of the whole folder decide.
    if (!kept->named) {
      name_entries(kept->names);
      kept->named = true;
    }
    for (const Named& n : kept->names)
      if (!n.hidden && name_kind(n.shown) == kind) of_kind.push_back(n);
  }
  names = &of_kind;
  return 0;
}

// The name an existing entry of a host folder is shown by. A name that fits 8.3 is shown
// upper-cased when it is in upper case already or no other entry has the same upper
// case form (then no other name or alias can take that form), which needs no shown
// names of the other entries; any other name is shown as the entries of its kind give it.
std::string shown_name(FolderListings& listings, const std::string& folder,
                       const std::string& host_name) {
  std::string dos = dos_form(host_name);
  std::string shown = dos_upper(dos);
  if (fits_short_name(dos) && (shown == dos || !shares_upper_form(listings, folder, host_name)))
    return shown;
  const std::vector<Named>* kind = nullptr;
  if (listings.list_kind(folder, name_kind(dos), kind) == 0) {
    for (const auto& n : *kind)
      if (n.host == host_name) shown = n.shown;
  }
  return shown;
}

namespace {

// The entry shown as `want` (a DOS name in upper case), which is one of the entries of
// its kind; else the first entry in host name order whose host name is `want` in another
// case.
Found find_shown(FolderListings& listings, const std::string& folder, const std::string& want) {
  Found f;
  const std::vector<Named>* kind = nullptr;
  int listed = listings.list_kind(folder, name_kind(want), kind);
  if (listed != 0) {
    f.error = listed;
    return f;
  }
  for (const auto& n : *kind) {
    if (n.shown == want) {
      f.host = n.host;
      f.shown = n.shown;
      return f;
    }
  }
  const std::vector<Named>* names = nullptr;
  listed = listings.list(folder, names, false);
  if (listed != 0) {
    f.error = listed;
    return f;
  }
  const Named* first = nullptr;
  for (const auto& n : *names)
    if (has_upper_form(n.host, want) && (first == nullptr || n.host < first->host)) first = &n;
  if (first == nullptr) {
    f.error = kFileNotFound;
    return f;
  }
  f.host = first->host;
  f.shown = first->hidden ? "" : shown_name(listings, folder, f.host);
  return f;
}

}  // namespace

// The host entry a DOS name stands for in a folder: the exact host name first, then a
// shown name (plain or alias) in any case, then a host name in any case.
Found find_entry(FolderListings& listings, const std::string& folder, const std::string& name) {
  Found f;
  struct stat st {};
  if (::lstat(join_host(folder, name).c_str(), &st) == 0) {
    f.host = name;
    f.shown = shown_name(listings, folder, name);
    return f;
  }
  if (errno == EACCES) {
    f.error = kPermissionDenied;
    return f;
  }
  std::string want = dos_upper(name);
  const std::vector<Named>* names = nullptr;
  if (want.find('~') == std::string::npos) {
    // A name without "~" is no alias: it can only be the name of an entry in another
    // case. One such entry is the entry; with several, the shown names decide.
    std::vector<std::string> variants;
    std::vector<std::pair<std::string, bool>> matches;  // host name, hidden
    if (look_up_case_variants(folder, name, false, variants)) {
      for (auto& v : variants) {
        bool hidden = v.front() == '.';
        matches.emplace_back(std::move(v), hidden);
      }
    } else {
      int listed = listings.list(folder, names, false);
      if (listed != 0) {
        f.error = listed;
        return f;
      }
      for (const auto& n : *names) {
        if (matches.size() < 2 && has_upper_form(n.host, want))
          matches.emplace_back(n.host, n.hidden);
      }
    }
    if (matches.empty()) {
      f.error = kFileNotFound;
      return f;
    }
    if (matches.size() == 1) {
      f.host = matches[0].first;
      f.shown = matches[0].second ? "" : shown_name(listings, folder, f.host);
      return f;
    }
  }
  return find_shown(listings, folder, want);
}

}  // namespace stelvan
