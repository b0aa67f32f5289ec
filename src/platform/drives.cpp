// DOS drives over host folders: path resolution with case-insensitive names and 8.3
// aliases, the current directory of each drive, and the masked directory search.
#include "platform/drives.h"

#include <sys/stat.h>
#include <sys/statvfs.h>

#include <algorithm>
#include <filesystem>

#include "platform/ascii_case.h"
#include "platform/dos_names.h"
#include "platform/error_numbers.h"
#include "platform/folder_listings.h"
#include "platform/host_paths.h"

namespace stelvan {

namespace {

bool is_separator(char ch) {
  return ch == '\\' || ch == '/';
}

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
  if (!is_ascii_letter(p.drive) || !drives.is_mapped(p.drive)) {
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

}  // namespace

Drives::Drives() : listings_(std::make_shared<FolderListings>()) {}

void Drives::map(char letter, const std::string& host_folder) {
  if (!is_ascii_letter(letter)) return;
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
  if (!is_ascii_letter(letter) || !is_mapped(letter)) return kIllegalFunctionCall;
  current_ = upper_ascii(letter);
  return 0;
}

std::string Drives::current_directory(char letter) const {
  auto it = current_dirs_.find(upper_ascii(letter));
  return it == current_dirs_.end() ? "\\" : it->second;
}

int Drives::set_current_directory(char letter, std::string_view dos_dir) {
  if (!is_ascii_letter(letter) || !is_mapped(letter)) return not_ready(letter);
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
