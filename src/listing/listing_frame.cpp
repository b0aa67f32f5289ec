// The title page, the first page's banner and the closing banner of a listing.
#include "listing/listing_frame.h"

#include <algorithm>
#include <cstdio>

#include "files/path_parts.h"
#include "listing/listing_pages.h"
#include "output/listing_channel.h"
#include "output/page_eject.h"
#include "platform/clock.h"
#include "runtime/traps.h"
#include "text/text_ops.h"

namespace stelvan {

namespace {

// Widens only: a text already longer than n comes back uncut, so a long field shifts what follows
// it instead of losing characters.
std::string pad(std::string s, size_t n) {
  s.resize(std::max(n, s.size()), ' ');
  return s;
}

std::string right(const std::string& s, size_t n) {
  return s.size() >= n ? s : std::string(n - s.size(), ' ') + s;
}

// The DOS directory of a path: its drive, and its directory made absolute.
std::string dos_directory_of(Ctx& c, const std::string& path) {
  PathParts p = split_path(path);
  char drive = p.drive.empty() ? c.io.drives.current_drive() : upper_char(p.drive[0]);
  std::string dir = strip_trailing(p.directory, "\\");
  // The test reads p.directory, not dir: the root "\" has already been stripped to nothing in dir
  // and would pass for a relative path.
  if (p.directory.empty() || p.directory[0] != '\\') {
    std::string current = strip_trailing(c.io.drives.current_directory(drive), "\\");
    // With "\SRC" current on the drive, "LIB" gives "\SRC\LIB"; at the root, current is empty
    // after stripping, so no double backslash arises.
    dir = current + (dir.empty() ? "" : "\\" + dir);
  }
  if (dir.empty()) dir = "\\";
  return upper_case(std::string(1, drive) + ":" + dir);
}

}  // namespace

void print_directory_entry(Ctx& c, const std::string& path) {
  DirEntry e;
  run_step(c, [&] { check(c.io.drives.entry(path, e)); });
  std::string dir = dos_directory_of(c, path);
  std::string name = text_before(e.dos_name, ".");
  std::string ext = strip_leading(e.dos_name, name);
  ext = strip_leading(ext, ".");
  ClockReading t = local_time(e.mtime);
  char when[32];
  int hour12 = t.hour % 12 == 0 ? 12 : t.hour % 12;
  std::snprintf(when, sizeof when, "%02d-%02d-%02d  %2d:%02d%c", t.month, t.day, t.year % 100,
                hour12, t.minute, t.hour < 12 ? 'a' : 'p');
  // A figure given for the run makes the page the same on every drive and every day.
  uint64_t free_bytes = c.io.free_space ? *c.io.free_space : c.io.drives.free_bytes(dir[0]);
  listing_write_line(c, "");
  listing_write_line(c, std::string(" Volume in drive ") + dir[0] + " has no label");
  listing_write_line(c, " Directory of  " + dir);
  listing_write_line(c, "");
  listing_write_line(
      c, pad(name, 8) + " " + pad(ext, 3) + right(std::to_string(e.size), 10) + " " + when);
  listing_write_line(c,
                     "        1 File(s) " + right(std::to_string(free_bytes), 11) + " bytes free");
}

void print_title_pages(Ctx& c, std::string_view outline_name) {
  RunState& s = c.st;
  page_advance(c, 256);
  listing_mark(c, 1, outline_name);
  for (int i = 0; i < s.printable_lines / 4; ++i) listing_write_line(c, "");
  print_banner(c, "LISTING", s.source_stack[1], 240, s.page_width, true);
  print_directory_entry(c, s.source_stack[1]);
  // The title page goes to the printer while its screen is shown.
  listing_flush(c);
  // First listing page
  page_advance(c, 256);
  print_banner(c, "LISTING", s.source_stack[1], 240, s.page_width, true);
}

void print_listing_end(Ctx& c) {
  RunState& s = c.st;
  listing_write_line(c, "");
  listing_write_line(c, "");
  page_advance(c, 1);
  print_banner(c, "END LISTING", s.source_stack[1], 238, s.page_width, true);
  // The eject comes before the flush so that it is sent along with the closing banner.
  page_advance(c, 256);
  listing_flush(c);
}

}  // namespace stelvan
