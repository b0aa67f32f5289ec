// The copy of stream sources and the DOS paths they are listed under.
#include "platform/stream_sources.h"

#include <filesystem>

#include "platform/stream_copy.h"

namespace stelvan {

namespace {

std::string host_path_of(const std::string& name, const std::string& start_folder) {
  namespace fs = std::filesystem;
  fs::path path(name);
  return (path.is_absolute() ? path : fs::path(start_folder) / path).lexically_normal().string();
}

// The DOS path under which the stream is listed; "" when no drive holds it.
std::string stream_dos_path(Drives& drives, const std::string& name,
                            const std::string& start_folder) {
  if (name != "-") return drives.dos_path_for_host(host_path_of(name, start_folder));
  std::string folder = drives.dos_path_for_host(start_folder);
  if (folder.empty()) return "";
  return folder + (folder.back() == '\\' ? "" : "\\") + "STDIN";
}

}  // namespace

bool is_stream_source(const std::string& name, const std::string& start_folder) {
  return name == "-" || (!name.empty() && is_stream_path(host_path_of(name, start_folder)));
}

CommandLineFile take_stream_source(Drives& drives, const std::string& name,
                                   const std::string& start_folder, const ClockReading& now) {
  CommandLineFile f;
  std::string dos = stream_dos_path(drives, name, start_folder);
  if (dos.empty()) {
    f.problem = "not on any drive (see --drive)";
    return f;
  }
  // The DOS path goes on the command tail as one word.
  if (dos.find(' ') != std::string::npos) {
    f.problem = "no DOS name leads to it";
    return f;
  }
  StreamCopy copy = copy_stream(name == "-" ? "" : host_path_of(name, start_folder));
  if (!copy.problem.empty()) {
    f.problem = copy.problem;
    f.stopped = copy.stopped;
    return f;
  }
  DirEntry shown;
  shown.dos_name = dos.substr(dos.rfind('\\') + 1);
  shown.host_name = shown.dos_name;
  shown.size = copy.size;
  shown.mtime = local_epoch_seconds(now);
  drives.add_stand_in(dos, copy.host_path, shown);
  f.dos_path = dos;
  return f;
}

}  // namespace stelvan
