// The dependency file of a listing, as compilers write them for make: one rule naming
// the listing's file and every source and include file it was made from.
#pragma once
#include <string>
#include <vector>

namespace stelvan {

// The name as make reads it in a rule: blanks, '#', ':' and the backslashes before them
// (or at the name's end) escaped with a backslash, '$' doubled. "" when make cannot read
// the name at all (it holds a line end).
std::string make_escaped(const std::string& name);

// "TARGET: PREREQUISITE..." with its line end, each name escaped and the prerequisites
// relative to `folder` when they lie under it; "" when a name cannot be written.
std::string make_rule(const std::string& target, const std::vector<std::string>& prerequisites,
                      const std::string& folder);

// Writes text to the file at path through a new hidden file beside it, renamed into
// place, so that the file is whole or as it was; "" or what failed.
std::string write_file_replacing(const std::string& path, const std::string& text);

}  // namespace stelvan
