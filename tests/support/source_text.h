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

// A line prepared for the listing step by step: tabs to the next multiple of 8, then in a
// batch file the page format code `eject` written out, then every code below 32 but a
// line feed (and a form feed when `eject` is another code) shown as '#'.
std::string reference_prepare(const std::string& line, const std::string& eject, bool batch);

// A program of `lines` lines "10 PRINT "LINE1"", "20 PRINT "LINE2"", ... with CR LF ends.
std::string numbered_program(int lines);
// Its line n with its CR LF.
std::string numbered_line(int n);

}  // namespace stelvan::test
