// DOS drives over host folders: path resolution with case-insensitive names and 8.3
// aliases, the current directory of each drive, and the masked directory search.
#include "platform/drives.h"

#include <dirent.h>
#include <sys/stat.h>
#include <sys/statvfs.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <unordered_map>
#include <unordered_set>

#include "platform/ascii_case.h"
#include "platform/codepage.h"
#include "platform/error_numbers.h"
#include "platform/host_paths.h"

namespace stelvan {

namespace {

// Upper case of DOS names (code page 437 bytes).
std::string dos_upper(std::string_view s) {
  std::string out(s);
  for (char& ch : out) ch = static_cast<char>(cp437_upper(static_cast<uint8_t>(ch)));
  return out;
}

// A host name (UTF-8) in the characters of DOS names: the letters code page 437 has
// become its bytes; other characters become '?', which no DOS name holds.
std::string dos_form(std::string_view host_name) {
  return utf8_to_cp437(host_name, '?');
}

// The name a host entry is known by when it has no alias of its own.
std::string dos_upper_form(std::string_view host_name) {
  return dos_upper(dos_form(host_name));
}

bool is_letter(char ch) {
  return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z');
}
bool is_separator(char ch) {
  return ch == '\\' || ch == '/';
}
bool has_wildcard(std::string_view s) {
  return s.find_first_of("*?") != std::string_view::npos;
}

// Characters a DOS short name may hold (after upper-casing).
bool is_short_name_char(char ch) {
  if ((ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9')) return true;
  if (cp437_is_letter(static_cast<uint8_t>(ch))) return true;
  return std::string_view("!#$%&'()-@^_`{}~").find(ch) != std::string_view::npos;
}

// True when a name in DOS characters, upper-cased, is a valid 8.3 name by itself.
bool fits_short_name(std::string_view name) {
  if (name.empty() || name[0] == '.') return false;
  size_t dot = name.find('.');
  std::string base = dos_upper(name.substr(0, dot));
  std::string ext = dot == std::string_view::npos ? "" : dos_upper(name.substr(dot + 1));
  if (base.empty() || base.size() > 8) return false;
  if (dot != std::string_view::npos && (ext.empty() || ext.size() > 3)) return false;
  auto all_short = [](const std::string& part) {
    return std::all_of(part.begin(), part.end(), is_short_name_char);
  };
  return all_short(base) && all_short(ext);
}

// The characters of a name in DOS characters that a short name may hold, upper-cased,
// at most `limit` of them.
std::string short_name_chars(std::string_view s, size_t limit) {
  std::string out;
  for (char ch : dos_upper(s)) {
    if (out.size() == limit) break;
    if (is_short_name_char(ch)) out += ch;
  }
  return out;
}

}  // namespace

// One host entry and the name the program shows for it ("" for a hidden dot name).
struct Named {
  std::string host;
  std::string shown;
  bool hidden = false;
};

namespace {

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

// The entries of a folder read by read_folder, put in host name order with their shown
// names. Hidden dot names get no shown name (they are found by their host name only).
// Names that fit 8.3 are shown upper-cased; the others, and all but one of a group of
// names that differ only in case, get NAME~N.EXT aliases assigned in host name order.
void name_entries(std::vector<Named>& out) {
  std::sort(out.begin(), out.end(), [](const Named& a, const Named& b) { return a.host < b.host; });

  // The DOS form of each name and whether it fits 8.3, worked out once.
  std::vector<std::string> dos(out.size());
  std::vector<uint8_t> fits(out.size());
  for (size_t i = 0; i < out.size(); ++i) {
    if (out[i].hidden) continue;
    dos[i] = dos_form(out[i].host);
    fits[i] = fits_short_name(dos[i]) ? 1 : 0;
  }
  std::unordered_set<std::string> used;
  used.reserve(out.size());
  // Plain names first, so that no alias takes them; an exact upper-case host name wins
  // its group, else the first in host name order.
  for (int pass = 0; pass < 2; ++pass) {
    for (size_t i = 0; i < out.size(); ++i) {
      Named& n = out[i];
      if (n.hidden || !n.shown.empty() || !fits[i]) continue;
      std::string up = dos_upper(dos[i]);
      if (pass == 0 && up != dos[i]) continue;
      if (used.insert(up).second) n.shown = std::move(up);
    }
  }
  // The first number each base and extension may still have free: the numbers below it
  // are taken (names are only ever added to `used`), so that many long names with the
  // same beginning are numbered in one pass.
  std::unordered_map<std::string, int> next_number;
  for (size_t i = 0; i < out.size(); ++i) {
    Named& n = out[i];
    if (n.hidden || !n.shown.empty()) continue;
    std::string_view name = dos[i];
    size_t dot = name.rfind('.');
    std::string base = short_name_chars(name.substr(0, dot), 8);
    std::string ext = dot == std::string::npos ? "" : short_name_chars(name.substr(dot + 1), 3);
    std::string key = base;
    key += '.';
    key += ext;
    int& number = next_number.try_emplace(key, 1).first->second;
    for (;; ++number) {
      std::string tail = "~" + std::to_string(number);
      std::string alias = base.substr(0, std::min<size_t>(6, 8 - tail.size())) + tail;
      if (!ext.empty()) alias += "." + ext;
      if (used.insert(alias).second) {
        n.shown = alias;
        break;
      }
    }
  }
}

// The host's coarse real-time clock: the clock the host stamps changes of folders with
// (a finer stamp, where the host gives one, is never earlier than it).
timespec coarse_real_time() {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
  return now;
}

}  // namespace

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
  // The entries of `folder` (valid until the next call), or the error of reading it:
  // with their shown names (see name_entries), or only as read when `shown` is false.
  int list(const std::string& folder, const std::vector<Named>*& names, bool shown = true) {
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
    Listed& kept = it->second;
    if (shown && !kept.named) {
      name_entries(kept.names);
      kept.named = true;
    }
    names = &kept.names;
    return 0;
  }

  void set_clock(std::function<timespec()> clock) { clock_ = std::move(clock); }
  size_t reads() const { return reads_; }

 private:
  // True when a folder time `changed` is older than the clock reading `now` by at least
  // the step of the file system's times, so that any change after the reading bears a
  // later time. A file system stamps the clock's time cut down to its step: one that keeps
  // whole seconds only (no fraction) may count in steps of 2 s; the others count in steps
  // of a power of ten of nanoseconds, which the fraction is a multiple of (the largest
  // such power is taken; for most times that is 1 ns: the time must be earlier than the
  // reading).
  static bool settled(const timespec& changed, const timespec& now) {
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
  static constexpr size_t kMostEntries = 20000;

  struct Listed {
    struct stat seen {};
    bool settled = false;
    bool named = false;  // the names are sorted and have their shown names
    std::vector<Named> names;
  };

  static bool same_folder(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_mtim.tv_sec == b.st_mtim.tv_sec &&
           a.st_mtim.tv_nsec == b.st_mtim.tv_nsec && a.st_ctim.tv_sec == b.st_ctim.tv_sec &&
           a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
  }

  std::map<std::string, Listed> listed_;
  size_t entries_ = 0;
  std::function<timespec()> clock_ = coarse_real_time;
  size_t reads_ = 0;  // folders read from the host so far
};

namespace {

// A DOS path taken apart: its drive and the components from the drive's root.
struct DosPath {
  int error = 0;
  char drive = 0;
  std::vector<std::string> parts;  // the current directory's parts come first when relative
  bool trailing_separator = false;
};

std::vector<std::string> split_components(std::string_view s) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t i = 0; i <= s.size(); ++i) {
    if (i == s.size() || is_separator(s[i])) {
      if (i > start) parts.emplace_back(s.substr(start, i - start));
      start = i + 1;
    }
  }
  return parts;
}

// Blanks at the end of a name's base part or of its extension are padding, as in a
// directory entry: "PBSCR   .INC" is PBSCR.INC and "A.BAS  " is A.BAS.
std::string without_padding(std::string_view name) {
  auto unpadded = [](std::string_view part) {
    return part.substr(0, part.find_last_not_of(' ') + 1);
  };
  size_t dot = name.rfind('.');
  std::string out(unpadded(name.substr(0, dot)));
  if (dot != std::string_view::npos) {
    out += '.';
    out += unpadded(name.substr(dot + 1));
  }
  return out;
}

DosPath parse_dos_path(Drives& drives, std::string_view path) {
  DosPath p;
  // A NUL byte would end the host path early and name another file.
  if (path.find('\0') != std::string_view::npos) {
    p.error = kBadFileName;
    return p;
  }
  std::string_view rest = path;
  if (path.size() >= 2 && path[1] == ':') {
    p.drive = upper_ascii(path[0]);
    rest = path.substr(2);
  } else {
    p.drive = drives.current_drive();
  }
  if (!is_letter(p.drive) || !drives.is_mapped(p.drive)) {
    p.error = drives.not_ready(p.drive);
    return p;
  }
  if (rest.empty() || !is_separator(rest[0]))
    p.parts = split_components(drives.current_directory(p.drive));
  for (const auto& part : split_components(rest)) {
    p.parts.push_back(without_padding(part));
    // A name of blanks only is no name.
    if (p.parts.back().empty()) p.error = kBadFileName;
  }
  p.trailing_separator = !rest.empty() && is_separator(rest.back());
  return p;
}

// A walk from a drive's root through host folders.
struct Walk {
  FolderListings* listings = nullptr;
  std::string root;
  std::vector<std::string> host_parts;
  std::vector<std::string> dos_parts;

  std::string host_path() const {
    std::string path = root;
    for (const auto& part : host_parts) path = join_host(path, part);
    return path;
  }
};

struct Found {
  int error = 0;  // 0, kFileNotFound, or a listing error
  std::string host;
  std::string shown;
};

// True when the upper-case DOS form of a host name is `upper`. Names in ASCII compare
// without conversion.
bool has_upper_form(std::string_view host, std::string_view upper) {
  if (std::any_of(host.begin(), host.end(),
                  [](char ch) { return static_cast<uint8_t>(ch) >= 128; }))
    return dos_upper_form(host) == upper;
  return host.size() == upper.size() &&
         std::equal(host.begin(), host.end(), upper.begin(), [](char a, char b) {
           return (a >= 'a' && a <= 'z' ? static_cast<char>(a - 32) : a) == b;
         });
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
    if (is_letter(name[i])) letters.push_back(i);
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

// The name an existing entry of a host folder is shown by. A name that fits 8.3 is shown
// upper-cased when it is in upper case already or no other entry has the same upper
// case form (then no other name or alias can take that form), which needs no shown
// names of the other entries; any other name is shown as the named listing gives it.
std::string shown_name(FolderListings& listings, const std::string& folder,
                       const std::string& host_name) {
  std::string dos = dos_form(host_name);
  std::string shown = dos_upper(dos);
  if (fits_short_name(dos) && (shown == dos || !shares_upper_form(listings, folder, host_name)))
    return shown;
  const std::vector<Named>* names = nullptr;
  if (listings.list(folder, names) == 0) {
    for (const auto& n : *names)
      if (n.host == host_name && !n.hidden) shown = n.shown;
  }
  return shown;
}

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
  int listed = listings.list(folder, names);
  if (listed != 0) {
    f.error = listed;
    return f;
  }
  for (const auto& n : *names) {
    if (!n.hidden && n.shown == want) {
      f.host = n.host;
      f.shown = n.shown;
      return f;
    }
  }
  for (const auto& n : *names) {
    if (has_upper_form(n.host, want)) {
      f.host = n.host;
      f.shown = n.shown;
      return f;
    }
  }
  f.error = kFileNotFound;
  return f;
}

bool is_folder(const std::string& host_path) {
  struct stat st {};
  return ::stat(host_path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Steps into the folder `name`; ".." stays at the drive's root.
int step_into(Walk& w, const std::string& name) {
  if (name == ".") return 0;
  if (name == "..") {
    if (!w.host_parts.empty()) {
      w.host_parts.pop_back();
      w.dos_parts.pop_back();
    }
    return 0;
  }
  if (has_wildcard(name)) return kBadFileName;
  std::string folder = w.host_path();
  Found f = find_entry(*w.listings, folder, name);
  if (f.error == kFileNotFound) return kPathNotFound;
  if (f.error != 0) return f.error;
  if (!is_folder(join_host(folder, f.host))) return kPathNotFound;
  w.host_parts.push_back(f.host);
  w.dos_parts.push_back(f.shown);
  return 0;
}

// Walks the first `count` components as folders.
int walk_folders(Drives& drives, FolderListings& listings, const DosPath& p, size_t count,
                 Walk& w) {
  w.listings = &listings;
  w.root = drives.host_folder(p.drive);
  for (size_t i = 0; i < count; ++i) {
    int error = step_into(w, p.parts[i]);
    if (error != 0) return error;
  }
  return 0;
}

std::string normal_host_folder(const std::string& folder) {
  std::string s = std::filesystem::path(folder).lexically_normal().string();
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s.empty() ? "/" : s;
}

DirEntry make_entry(std::string dos_name, std::string host_name, const struct stat& st) {
  DirEntry e;
  e.dos_name = std::move(dos_name);
  e.host_name = std::move(host_name);
  e.directory = S_ISDIR(st.st_mode);
  e.size = e.directory ? 0 : static_cast<uint64_t>(st.st_size);
  e.mtime = static_cast<int64_t>(st.st_mtime);
  return e;
}

// The 11-character blank-padded name and extension of a DOS name or mask; in a mask a
// "*" fills the rest of its part with "?".
std::string fcb_form(std::string_view s, bool is_mask) {
  std::string out(11, ' ');
  std::string_view base = s;
  std::string_view ext;
  if (s != "." && s != "..") {
    size_t dot = s.find('.');
    if (dot != std::string_view::npos) {
      base = s.substr(0, dot);
      ext = s.substr(dot + 1);
    }
  }
  auto fill = [&](std::string_view part, size_t at, size_t width) {
    for (size_t i = 0; i < width && i < part.size(); ++i) {
      if (is_mask && part[i] == '*') {
        std::fill(out.begin() + static_cast<long>(at + i),
                  out.begin() + static_cast<long>(at + width), '?');
        return;
      }
      out[at + i] = static_cast<char>(cp437_upper(static_cast<uint8_t>(part[i])));
    }
  };
  fill(base, 0, 8);
  fill(ext, 8, 3);
  return out;
}

}  // namespace

bool dos_mask_matches(std::string_view mask, std::string_view name) {
  if (mask.empty() || name.empty()) return false;
  std::string m = fcb_form(mask, true);
  std::string n = fcb_form(name, false);
  for (size_t i = 0; i < 11; ++i)
    if (m[i] != '?' && m[i] != n[i]) return false;
  return true;
}

Drives::Drives() : listings_(std::make_shared<FolderListings>()) {}

void Drives::set_change_clock(std::function<timespec()> clock) {
  listings_->set_clock(std::move(clock));
}

size_t Drives::folders_read() const {
  return listings_->reads();
}

void Drives::map(char letter, const std::string& host_folder) {
  if (!is_letter(letter)) return;
  char up = upper_ascii(letter);
  folders_[up] = normal_host_folder(host_folder);
  current_dirs_[up] = "\\";
}

bool Drives::is_mapped(char letter) const {
  return folders_.count(upper_ascii(letter)) != 0;
}

std::string Drives::host_folder(char letter) const {
  auto it = folders_.find(upper_ascii(letter));
  return it == folders_.end() ? "" : it->second;
}

uint64_t Drives::free_bytes(char letter) const {
  std::string folder = host_folder(letter);
  struct statvfs vfs {};
  if (folder.empty() || ::statvfs(folder.c_str(), &vfs) != 0) return 0;
  return static_cast<uint64_t>(vfs.f_bavail) * vfs.f_frsize;
}

int Drives::set_current_drive(char letter) {
  if (!is_letter(letter) || !is_mapped(letter)) return kIllegalFunctionCall;
  current_ = upper_ascii(letter);
  return 0;
}

std::string Drives::current_directory(char letter) const {
  auto it = current_dirs_.find(upper_ascii(letter));
  return it == current_dirs_.end() ? "\\" : it->second;
}

int Drives::set_current_directory(char letter, std::string_view dos_dir) {
  if (!is_letter(letter) || !is_mapped(letter)) return not_ready(letter);
  std::string path = std::string(1, letter) + ":" + std::string(dos_dir);
  DosPath p = parse_dos_path(*this, path);
  if (p.error != 0) return p.error;
  Walk w;
  int error = walk_folders(*this, *listings_, p, p.parts.size(), w);
  if (error == kBadFileName) return kPathNotFound;
  if (error != 0) return error;
  std::string dos;
  for (const auto& part : w.dos_parts) dos += "\\" + part;
  current_dirs_[upper_ascii(letter)] = dos.empty() ? "\\" : dos;
  return 0;
}

std::string Drives::current_directory_text() const {
  return std::string(1, current_) + ":" + current_directory(current_);
}

void Drives::add_stand_in(const std::string& dos_path, const std::string& host_path,
                          const DirEntry& shown) {
  stand_ins_.push_back({dos_upper(dos_path), host_path, shown});
}

const Drives::StandIn* Drives::stand_in(std::string_view dos_path) const {
  if (stand_ins_.empty()) return nullptr;
  const std::string upper = dos_upper(dos_path);
  for (const StandIn& s : stand_ins_)
    if (s.dos_path == upper) return &s;
  return nullptr;
}

Drives::Resolved Drives::resolve_existing(std::string_view dos_path) {
  Resolved r;
  if (const StandIn* s = stand_in(dos_path)) {
    r.host_path = s->host_path;
    return r;
  }
  if (dos_path.empty()) {
    r.error = kBadFileName;
    return r;
  }
  DosPath p = parse_dos_path(*this, dos_path);
  if (p.error != 0) {
    r.error = p.error;
    return r;
  }
  for (const auto& part : p.parts) {
    if (has_wildcard(part)) {
      r.error = kBadFileName;
      return r;
    }
  }
  Walk w;
  size_t folders = p.trailing_separator || p.parts.empty() ? p.parts.size() : p.parts.size() - 1;
  r.error = walk_folders(*this, *listings_, p, folders, w);
  if (r.error != 0) return r;
  if (folders == p.parts.size() || p.parts.back() == "." || p.parts.back() == "..") {
    if (folders < p.parts.size()) step_into(w, p.parts.back());
    r.host_path = w.host_path();
    return r;
  }
  std::string folder = w.host_path();
  Found f = find_entry(*listings_, folder, p.parts.back());
  r.error = f.error;
  if (r.error == 0) r.host_path = join_host(folder, f.host);
  return r;
}

Drives::Resolved Drives::resolve_new(std::string_view dos_path) {
  Resolved r;
  DosPath p = parse_dos_path(*this, dos_path);
  if (p.error != 0) {
    r.error = p.error;
    return r;
  }
  if (p.parts.empty() || p.trailing_separator || dos_path.empty() ||
      (dos_path.size() == 2 && dos_path[1] == ':')) {
    r.error = kBadFileName;
    return r;
  }
  for (const auto& part : p.parts) {
    if (has_wildcard(part)) {
      r.error = kBadFileName;
      return r;
    }
  }
  const std::string& name = p.parts.back();
  if (name == "." || name == "..") {
    r.error = kAccessError;
    return r;
  }
  Walk w;
  r.error = walk_folders(*this, *listings_, p, p.parts.size() - 1, w);
  if (r.error != 0) return r;
  std::string folder = w.host_path();
  Found f = find_entry(*listings_, folder, name);
  if (f.error == 0) {
    r.host_path = join_host(folder, f.host);
    if (is_folder(r.host_path)) {
      r.error = kAccessError;
      r.host_path.clear();
    }
    return r;
  }
  if (f.error != kFileNotFound) {
    r.error = f.error;
    return r;
  }
  r.host_path = join_host(folder, name);
  return r;
}

int Drives::search(std::string_view search_path, std::vector<DirEntry>& out) {
  out.clear();
  DosPath p = parse_dos_path(*this, search_path);
  if (p.error != 0) return p.error;
  bool whole_folder = p.trailing_separator || search_path.empty() || search_path.back() == ':';
  std::string mask = "*.*";
  size_t folders = p.parts.size();
  if (!whole_folder && !p.parts.empty()) {
    mask = p.parts.back();
    folders = p.parts.size() - 1;
  }
  Walk w;
  int error = walk_folders(*this, *listings_, p, folders, w);
  if (error == kPermissionDenied || error == kTooManyFiles) return not_ready(p.drive);
  if (error != 0) return kPathNotFound;
  std::string folder = w.host_path();
  const std::vector<Named>* listed = nullptr;
  error = listings_->list(folder, listed);
  if (error == kPathNotFound) return kPathNotFound;
  if (error != 0) return not_ready(p.drive);
  const std::vector<Named>& names = *listed;

  struct stat st {};
  if (!w.host_parts.empty()) {
    std::string parent = folder.substr(0, folder.rfind('/'));
    if (parent.empty()) parent = "/";
    for (const char* special : {".", ".."}) {
      if (!dos_mask_matches(mask, special)) continue;
      if (::stat(std::string(special) == "." ? folder.c_str() : parent.c_str(), &st) == 0)
        out.push_back(make_entry(special, special, st));
    }
  }
  size_t first = out.size();
  for (const auto& n : names) {
    if (n.hidden || !dos_mask_matches(mask, n.shown)) continue;
    std::string host = join_host(folder, n.host);
    if (::stat(host.c_str(), &st) != 0) continue;
    if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) continue;
    out.push_back(make_entry(n.shown, n.host, st));
  }
  std::sort(out.begin() + static_cast<long>(first), out.end(),
            [](const DirEntry& a, const DirEntry& b) { return a.dos_name < b.dos_name; });
  return out.empty() ? kFileNotFound : 0;
}

int Drives::entry(std::string_view dos_path, DirEntry& out) {
  if (const StandIn* s = stand_in(dos_path)) {
    out = s->shown;
    return 0;
  }
  Resolved r = resolve_existing(dos_path);
  if (r.error != 0) return r.error;
  struct stat st {};
  if (::stat(r.host_path.c_str(), &st) != 0) return kFileNotFound;
  std::string host_name = r.host_path.substr(r.host_path.rfind('/') + 1);
  std::string folder = r.host_path.substr(0, r.host_path.rfind('/'));
  out = make_entry(shown_name(*listings_, folder.empty() ? "/" : folder, host_name), host_name, st);
  return 0;
}

std::string Drives::dos_path_for_host(const std::string& host_path) const {
  std::filesystem::path path(host_path);
  if (path.is_relative()) {
    std::error_code ec;
    path = std::filesystem::current_path(ec) / path;
  }
  std::string host = normal_host_folder(path.string());
  char best = 0;
  size_t best_length = 0;
  for (const auto& [letter, folder] : folders_) {
    bool inside = folder == "/" || host == folder ||
                  (host.size() > folder.size() && host.compare(0, folder.size(), folder) == 0 &&
                   host[folder.size()] == '/');
    if (inside && (best == 0 || folder.size() > best_length)) {
      best = letter;
      best_length = folder.size();
    }
  }
  if (best == 0) return "";
  std::string current = folders_.at(best);
  std::string dos = std::string(1, best) + ":";
  std::string rest = host.substr(current == "/" ? 0 : current.size());
  std::vector<std::string> parts = split_components(rest);
  for (const auto& part : parts) {
    dos += "\\" + shown_name(*listings_, current, part);
    current = join_host(current, part);
  }
  return parts.empty() ? dos + "\\" : dos;
}

std::optional<DeviceFailure> Drives::take_failure() {
  auto f = failure_;
  failure_.reset();
  return f;
}

int Drives::not_ready(char letter) {
  failure_ = disk_failure(letter, kDiskNotReady);
  return kDiskNotReady;
}

}  // namespace stelvan
