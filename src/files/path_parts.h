// Path texts cut into drive, directory, name and extension; the program's own path.
#pragma once
#include <string>
#include <string_view>

#include "runtime/run_state.h"

namespace stelvan {

struct PathParts {
  std::string drive;      // "C:" or ""
  std::string directory;  // "\DIR\" or ""
  std::string name;       // "FILE"
  std::string extension;  // ".BAS" or ""
};

PathParts split_path(std::string_view path);
std::string path_drive(std::string_view path);
std::string path_directory(std::string_view path);
std::string path_name(std::string_view path);
std::string path_extension(std::string_view path);

// The program's path (as its settings file sees it) in DOS form, or "" when it is not
// known or lies under no drive.
std::string program_location(Ctx& c);

}  // namespace stelvan
