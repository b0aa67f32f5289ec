// The frame of a listing on the printer: its title page with the file's directory entry
// and the first page's banner before the source lines, the closing banner after them.
#pragma once
#include <string>
#include <string_view>

#include "runtime/run_state.h"

namespace stelvan {

// The title page of the main file (its banner and directory entry), sent to the printer
// at once, then the banner that opens the first listing page. The title page is the
// place of the file's outline entry, named `outline_name`.
void print_title_pages(Ctx& c, std::string_view outline_name);
// The directory entry of the source file, in the layout of a DOS directory listing,
// written on the listing channel.
void print_directory_entry(Ctx& c, const std::string& path);
// After the last source line: the "END LISTING" banner on a page of its own and the last
// eject, sent to the printer; the listing channel stays open for the next listing.
void print_listing_end(Ctx& c);

}  // namespace stelvan
