// Temporary host folders and whole files for tests.
#include "support/host_files.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace stelvan::test {

// Reads whole host files in binary, so that line ends come back unchanged, and builds a scratch
// folder tree that its destructor deletes again.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

TempFolder::TempFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "stelvan-test-XXXXXX").string();
  // mkdtemp writes the real name over the X's in place; when it fails, path_ stays empty and the
  // destructor has nothing to remove.
  if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
}

TempFolder::~TempFolder() {
  std::error_code ec;
  // The error_code form reports a failed removal there instead of throwing from a destructor.
  if (!path_.empty()) std::filesystem::remove_all(path_, ec);
}

void TempFolder::file(const std::string& relative, const std::string& content) const {
  std::filesystem::path p = at(relative);
  std::filesystem::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << content;
}

void TempFolder::folder(const std::string& relative) const {
  std::filesystem::create_directories(at(relative));
}

}  // namespace stelvan::test
