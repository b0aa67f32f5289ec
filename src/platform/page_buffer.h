// Byte storage that begins on a page boundary: the kernel copies a read into, or a write
// out of, a buffer that starts in the middle of a cache line markedly slower (about 1.6
// times as long for one 16 bytes past a line), so the read buffer of the input channels
// and the output channel's buffer are kept page-aligned.
#pragma once
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

namespace stelvan {

class PageBuffer {
 public:
  static constexpr size_t kPage = 4096;

  size_t size() const { return size_; }
  char* data() { return bytes_.get(); }
  const char* data() const { return bytes_.get(); }
  char& operator[](size_t i) { return bytes_[i]; }
  char operator[](size_t i) const { return bytes_[i]; }

  // n bytes: the first `keep` of the bytes there were are kept, the others are 0.
  void resize(size_t n, size_t keep) {
    if (n == 0) {
      bytes_.reset();
      size_ = 0;
      return;
    }
    const size_t rounded = (n + kPage - 1) / kPage * kPage;
    auto* fresh = static_cast<char*>(std::aligned_alloc(kPage, rounded));
    if (fresh == nullptr) throw std::bad_alloc();
    keep = keep < size_ ? keep : size_;
    keep = keep < n ? keep : n;
    if (keep > 0) std::memcpy(fresh, bytes_.get(), keep);
    std::memset(fresh + keep, 0, rounded - keep);
    bytes_.reset(fresh);
    size_ = n;
  }

 private:
  struct Free {
    void operator()(char* p) const { std::free(p); }
  };
  std::unique_ptr<char[], Free> bytes_;
  size_t size_ = 0;
};

}  // namespace stelvan
