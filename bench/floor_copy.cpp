// The floor for the raw listing: the least a program that reads its source must do.
// It reads the file in blocks of 256 KiB, looks for the carriage returns in each block
// with memchr (counting them, so that the search is not left out) and writes the
// blocks out unchanged. bench/compare.sh times the lister against it.
//
//   floor_copy SOURCE OUT
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: floor_copy SOURCE OUT\n");
    return 2;
  }
  int in = ::open(argv[1], O_RDONLY);
  int out = ::open(argv[2], O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (in < 0 || out < 0) {
    std::perror("floor_copy");
    return 1;
  }
  std::vector<char> block(256 * 1024);
  unsigned long lines = 0;
  for (;;) {
    ssize_t n = ::read(in, block.data(), block.size());
    if (n < 0) {
      std::perror("floor_copy: read");
      return 1;
    }
    if (n == 0) break;
    const char* p = block.data();
    const char* end = p + n;
    while (const void* cr = std::memchr(p, '\r', static_cast<size_t>(end - p))) {
      ++lines;
      p = static_cast<const char*>(cr) + 1;
    }
    for (ssize_t done = 0; done < n;) {
      ssize_t w = ::write(out, block.data() + done, static_cast<size_t>(n - done));
      if (w < 0) {
        std::perror("floor_copy: write");
        return 1;
      }
      done += w;
    }
  }
  ::close(in);
  if (::close(out) != 0) {
    std::perror("floor_copy: close");
    return 1;
  }
  return lines == static_cast<unsigned long>(-1) ? 1 : 0;
}
