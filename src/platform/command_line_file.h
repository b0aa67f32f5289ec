// A source file named by its host path on the command line: checked before anything is
// shown, and named by the DOS path under which the program lists it.
#pragma once
#include <string>

#include "platform/drives.h"

namespace stelvan {

struct CommandLineFile {
  std::string dos_path;  // "" when the file cannot be listed
  std::string problem;   // why not, in the host's words ("No such file or directory")
  bool stopped = false;  // a stop signal ended the reading of a stream
};

// The host file `path` (absolute, or relative to `start_folder`) must be a readable
// regular file on one of the drives. Its DOS path is on the drive that holds it, every
// component in its 8.3 form (C:\HOME\ME\SRC\PROG.BAS), and leads back to the same file.
CommandLineFile command_line_file(Drives& drives, const std::string& path,
                                  const std::string& start_folder);

}  // namespace stelvan
