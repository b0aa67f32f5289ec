// Joining host folders and names.
#include "platform/host_paths.h"

namespace stelvan {

std::string join_host(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  return folder.back() == '/' ? folder + name : folder + "/" + name;
}

}  // namespace stelvan
