// The settings file on the host: read whole, and replaced whole so that a failed save
// never leaves a half-written file behind. Failures are the program's error numbers.
#pragma once
#include <string>
#include <string_view>

namespace stelvan {

class SettingsStore {
 public:
  virtual ~SettingsStore() = default;
  // All bytes of the file at host_path. 0 or the error number (53 missing, 75 a folder).
  virtual int read(const std::string& host_path, std::string& bytes) = 0;
  // Replaces the file at host_path by one holding bytes. 0 or the error number
  // (61 disk full); on a failure the old file is as it was.
  virtual int replace(const std::string& host_path, std::string_view bytes) = 0;
};

// The host's files. A replacement goes to a hidden file beside the old one first
// (".NAME.XXXXXX", made by mkstemp, with the old file's permissions), which is renamed over the old
// file only once it is complete and on the disk; a failure at any point removes the hidden file.
class HostSettingsStore : public SettingsStore {
 public:
  int read(const std::string& host_path, std::string& bytes) override;
  int replace(const std::string& host_path, std::string_view bytes) override;
};

}  // namespace stelvan
