// DOS names of host entries: the upper case of code page 437, the 8.3 form and the
// NAME~N.EXT aliases of a folder's names, and DOS mask matching. Pure: no host calls.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace stelvan {

// Upper case of DOS names (code page 437 bytes).
std::string dos_upper(std::string_view s);
// A host name (UTF-8) in the characters of DOS names: the letters code page 437 has
// become its bytes; other characters become '?', which no DOS name holds.
std::string dos_form(std::string_view host_name);
// The name a host entry is known by when it has no alias of its own.
std::string dos_upper_form(std::string_view host_name);
// True when the upper-case DOS form of a host name is `upper`.
bool has_upper_form(std::string_view host, std::string_view upper);

bool has_wildcard(std::string_view s);
// True when a name in DOS characters, upper-cased, is a valid 8.3 name by itself.
bool fits_short_name(std::string_view name);
// Blanks at the end of a name's base part or of its extension are padding, as in a
// directory entry: "PBSCR   .INC" is PBSCR.INC and "A.BAS  " is A.BAS.
std::string without_padding(std::string_view name);

// One host entry and the name the program shows for it ("" for a hidden dot name).
struct Named {
  std::string host;
  std::string shown;
  bool hidden = false;
};
// The entries of a folder as read from the host, put in host name order with their shown
// names. Hidden dot names get no shown name (they are found by their host name only).
// Names that fit 8.3 are shown upper-cased; the others, and all but one of a group of
// names that differ only in case, get NAME~N.EXT aliases assigned in host name order.
void name_entries(std::vector<Named>& out);
// The kind of a name in DOS characters (a host name's DOS form, or a shown name): the
// first character its short name keeps and its short extension. The shown names of
// entries of different kinds never meet, as every shown name, plain or alias, begins with
// that character (or "~") and ends in that extension: name_entries gives each entry the
// same shown name among the entries of its kind as among all the folder's, as long as the
// folder holds fewer than kMostKindEntries entries (so that no alias number has seven
// digits, which would leave no character of the name before its "~").
std::string name_kind(std::string_view dos_name);
constexpr size_t kMostKindEntries = 1'000'000;
// The kind of a host name's DOS form; names in ASCII (their own DOS form) need no
// conversion.
std::string host_name_kind(std::string_view host_name);

// DOS 8.3 mask matching (upper-case names; "*" and "?" with DOS rules).
bool dos_mask_matches(std::string_view mask, std::string_view name);

}  // namespace stelvan
