// The dependency file of a listing: its target, its rule and its writing.
#include "main/depfile_output.h"

#include "platform/depfile.h"
#include "platform/printer_target.h"

namespace stelvan {

std::string depfile_target(const std::optional<PrinterTarget>& output) {
  if (!output || output->transport != Transport::file) return "";
  return output->path;
}

std::string write_depfile(const std::string& depfile, const std::string& target,
                          const std::vector<std::string>& files_read,
                          const std::string& start_folder) {
  // The copies of streams, read through /proc/self/fd, are no files that make can look at.
  std::vector<std::string> files;
  for (const std::string& f : files_read)
    if (f.rfind("/proc/self/fd/", 0) != 0) files.push_back(f);
  std::string rule = make_rule(target, files, start_folder);
  if (rule.empty())
    return "stelvan: --depfile: a file name holds a line end, which make cannot read";
  std::string problem = write_file_replacing(depfile, rule);
  if (!problem.empty()) return "stelvan: --depfile: cannot write '" + depfile + "': " + problem;
  return "";
}

}  // namespace stelvan
