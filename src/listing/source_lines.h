// Source lines from the input channels to the listing channel: opening the channels,
// their end test, and the listing of one line as it is read.
#pragma once
#include <cstdint>
#include <string>

#include "runtime/run_state.h"

namespace stelvan {

// Opens the file `path` (used unchanged) for reading as input channel 1 to 10, and keeps
// the path it was found by in source_paths. A file not found at `path` is looked for at
// `beside` followed by `path` when beside is not empty (a folder ending in "\" or ":").
// A file saved in a BASIC interpreter's binary form is kept in binary_sources for the
// note after the run; a tokenized GW-BASIC or BASICA program is read as its program text
// instead of its bytes, unless --tokenized=bytes, or its structure breaks.
void open_source(Ctx& c, const std::string& path, int channel, const std::string& beside = "");
// A pipe or device as the channel's file cannot be read ahead, so open_source leaves it
// to this: its first byte, waited for, tells its form, kept for the note; it is listed as
// it stands. Nothing for a regular file. Asked before the channel's first line is read.
void note_pipe_form(Ctx& c, int channel);
// True when the channel has no character left, or the next one is code 26.
bool source_at_end(Ctx& c, int channel);

// Reads the next line of the file at include_level (error 62 when it is at its end),
// prepares it, counts it and prints it with its page work, piece by piece as it is
// read. An $include line, when include files are followed, is descended into instead
// (see try_descend); the result then is true.
bool list_source_line(Ctx& c);

}  // namespace stelvan
