// The lines of a source file by the reading rules, written out plainly: the reference
// the tests hold the program's reading and listing against.
#pragma once
#include <string>
#include <vector>

#include "platform/source_file.h"

namespace stelvan::test {

// A CR ends a line and an LF right after it belongs to it; read the unix way an LF alone
// ends a line too; auto_detect reads a file the unix way when its first 64 KiB hold an
// LF and no CR. The text ends at the first code 26; a last line without a line end
// counts when it is not empty.
std::vector<std::string> source_lines(const std::string& bytes, LineEnds line_ends);

}  // namespace stelvan::test
