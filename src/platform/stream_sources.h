// Sources named on the command line that are streams: "-" (standard input, in batch
// mode) and host paths of pipes, FIFOs and devices (/dev/stdin, <(command)). Each is
// copied whole before any screen, and its copy stands in for its DOS path on the drives.
#pragma once
#include <string>

#include "platform/clock.h"
#include "platform/command_line_file.h"
#include "platform/drives.h"

namespace stelvan {

// True when the name from the command line is "-" or the host path of a stream.
bool is_stream_source(const std::string& name, const std::string& start_folder);

// Copies the stream and gives the DOS path it is listed under: STDIN in the start folder
// for "-", the stream's own DOS path otherwise. Its directory entry has the copy's size
// and the run's time `now`.
CommandLineFile take_stream_source(Drives& drives, const std::string& name,
                                   const std::string& start_folder, const ClockReading& now);

}  // namespace stelvan
