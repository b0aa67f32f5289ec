// A private, unnamed file in the temporary folder that a document is kept in while it
// is made: bytes appended at its end and read back from any place, gone once closed.
#pragma once
#include <cstddef>
#include <cstdint>

namespace stelvan {

class SpoolFile {
 public:
  SpoolFile() = default;
  ~SpoolFile();
  SpoolFile(const SpoolFile&) = delete;
  SpoolFile& operator=(const SpoolFile&) = delete;

  // Creates the file; false (errno set) when none can be made.
  bool open();
  // Appends n bytes; false when they could not all be written (a full disk).
  bool append(const char* data, size_t n);
  // Reads n bytes from `offset`; false when they are not all there.
  bool read_at(uint64_t offset, char* data, size_t n) const;
  // The bytes appended so far.
  uint64_t size() const { return size_; }

 private:
  int fd_ = -1;
  uint64_t size_ = 0;
};

}  // namespace stelvan
