// Shared modules of the program loaded while it runs (the PDF printer's, with the
// libraries that only it needs), and the folder the running program is in.
#pragma once
#include <string>

namespace stelvan {

// The function `name` of the shared module at `path`, the module loaded at the first
// call and kept for the run; nullptr with the loader's message in `problem` when the
// module or the function cannot be found.
void* module_function(const std::string& path, const char* name, std::string& problem);
// The folder of the running program's file ("" when it cannot be told).
std::string program_folder();

}  // namespace stelvan
