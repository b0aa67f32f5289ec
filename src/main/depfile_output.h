// --depfile: the make rule of a complete listing, written after the run.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "platform/printer_target.h"

namespace stelvan {

// The file the listing goes to, as -o names it; "" when it goes to no file: standard
// output, a device or a printer command.
std::string depfile_target(const std::optional<PrinterTarget>& output);

// Writes the rule "TARGET: FILE..." of the host files read to the dependency file; "" or
// the line that tells what failed.
std::string write_depfile(const std::string& depfile, const std::string& target,
                          const std::vector<std::string>& files_read,
                          const std::string& start_folder);

}  // namespace stelvan
