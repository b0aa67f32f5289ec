// Host files for tests: a temporary folder, removed with all it holds when the test is
// done, and a whole file read at once.
#pragma once
#include <string>

namespace stelvan::test {

// The whole content of a host file ("" when it cannot be read).
std::string read_file(const std::string& path);

class TempFolder {
 public:
  // A new folder under the system's temporary folder; path() is "" when none was made.
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& path() const { return path_; }
  // The host path of a relative name ('/' separated).
  std::string at(const std::string& relative) const { return path_ + "/" + relative; }
  // Writes a file, making its folders as needed.
  void file(const std::string& relative, const std::string& content = "") const;
  void folder(const std::string& relative) const;

 private:
  std::string path_;
};

}  // namespace stelvan::test
