// The floor for the raw listing: the least a program that reads its source must do.
// It reads the file in blocks of the lister's read size (64 KiB) into a page-aligned
// buffer, looks for each carriage return in a block with memchr (counting them, so
// that the search is not left out) and writes the blocks out unchanged. The buffer's
// alignment matters: the kernel copies into a buffer that starts 16 bytes past a cache
// line take about 1.6 times as long. bench/compare.sh times the lister against it.
//
//   floor_copy SOURCE OUT      (OUT - for standard output)
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr size_t kBlock = 64 * 1024;
constexpr size_t kPage = 4096;

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: floor_copy SOURCE OUT\n");
    return 2;
  }
  int in = ::open(argv[1], O_RDONLY);
  int out =
      std::strcmp(argv[2], "-") == 0 ? 1 : ::open(argv[2], O_WRONLY | O_CREAT | O_TRUNC, 0644);
  auto* block = static_cast<char*>(std::aligned_alloc(kPage, kBlock));
  if (in < 0 || out < 0 || block == nullptr) {
    std::perror("floor_copy");
    return 1;
  }
  unsigned long lines = 0;
  for (;;) {
    ssize_t n = ::read(in, block, kBlock);
    if (n < 0) {
      std::perror("floor_copy: read");
      return 1;
    }
    if (n == 0) break;
    const char* p = block;
    const char* end = p + n;
    while (const void* cr = std::memchr(p, '\r', static_cast<size_t>(end - p))) {
      ++lines;
      p = static_cast<const char*>(cr) + 1;
    }
    for (ssize_t done = 0; done < n;) {
      ssize_t w = ::write(out, block + done, static_cast<size_t>(n - done));
      if (w < 0) {
        std::perror("floor_copy: write");
        return 1;
      }
      done += w;
    }
  }
  ::close(in);
  std::free(block);
  if (::close(out) != 0) {
    std::perror("floor_copy: close");
    return 1;
  }
  return lines == static_cast<unsigned long>(-1) ? 1 : 0;
}
