// DOS names: 8.3 forms, aliases and masks over code page 437 bytes.
#include "platform/dos_names.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <unordered_set>

#include "platform/codepage.h"

namespace stelvan {

namespace {

// Characters a DOS short name may hold (after upper-casing).
bool is_short_name_char(char ch) {
  if ((ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9')) return true;
  if (cp437_is_letter(static_cast<uint8_t>(ch))) return true;
  return std::string_view("!#$%&'()-@^_`{}~").find(ch) != std::string_view::npos;
}

// The characters of a name in DOS characters that a short name may hold, upper-cased,
// at most `limit` of them.
std::string short_name_chars(std::string_view s, size_t limit) {
  std::string out;
  for (char byte : s) {
    if (out.size() == limit) break;
    auto ch = static_cast<char>(cp437_upper(static_cast<uint8_t>(byte)));
    if (is_short_name_char(ch)) out += ch;
  }
  return out;
}

bool is_ascii(std::string_view s) {
  return std::none_of(s.begin(), s.end(), [](char ch) { return static_cast<uint8_t>(ch) >= 128; });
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

std::string dos_upper(std::string_view s) {
  std::string out(s);
  for (char& ch : out) ch = static_cast<char>(cp437_upper(static_cast<uint8_t>(ch)));
  return out;
}

std::string dos_form(std::string_view host_name) {
  return utf8_to_cp437(host_name, '?');
}

std::string dos_upper_form(std::string_view host_name) {
  return dos_upper(dos_form(host_name));
}

// Names in ASCII compare without conversion.
bool has_upper_form(std::string_view host, std::string_view upper) {
  if (!is_ascii(host)) return dos_upper_form(host) == upper;
  return host.size() == upper.size() &&
         std::equal(host.begin(), host.end(), upper.begin(), [](char a, char b) {
           return (a >= 'a' && a <= 'z' ? static_cast<char>(a - 32) : a) == b;
         });
}

bool has_wildcard(std::string_view s) {
  return s.find_first_of("*?") != std::string_view::npos;
}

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

std::string name_kind(std::string_view dos_name) {
  size_t dot = dos_name.rfind('.');
  std::string kind = short_name_chars(dos_name.substr(0, dot), 1);
  if (kind.empty()) kind = "~";
  kind += '.';
  if (dot != std::string_view::npos) kind += short_name_chars(dos_name.substr(dot + 1), 3);
  return kind;
}

std::string host_name_kind(std::string_view host_name) {
  return is_ascii(host_name) ? name_kind(host_name) : name_kind(dos_form(host_name));
}

bool dos_mask_matches(std::string_view mask, std::string_view name) {
  if (mask.empty() || name.empty()) return false;
  std::string m = fcb_form(mask, true);
  std::string n = fcb_form(name, false);
  for (size_t i = 0; i < 11; ++i)
    if (m[i] != '?' && m[i] != n[i]) return false;
  return true;
}

}  // namespace stelvan
