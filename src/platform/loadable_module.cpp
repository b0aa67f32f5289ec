// Loadable modules through dlopen; the program's own file through /proc/self/exe.
#include "platform/loadable_module.h"

#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>

namespace stelvan {

void* module_function(const std::string& path, const char* name, std::string& problem) {
  void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  void* function = module == nullptr ? nullptr : ::dlsym(module, name);
  if (function == nullptr) {
    const char* why = ::dlerror();
    problem = why != nullptr ? why : "cannot load " + path;
  }
  return function;
}

std::string program_folder() {
  char buf[PATH_MAX];
  ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return "";
  std::string path(buf, static_cast<size_t>(n));
  return path.substr(0, path.find_last_of('/'));
}

}  // namespace stelvan
