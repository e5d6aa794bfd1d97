// SPDX-License-Identifier: MIT
// brindlex_readloop: reads a file through bare 512-byte read() calls and does
// nothing else: the floor of what reading the caller log costs, for the
// benchmark to compare the scan with. A benchmark tool, not part of the
// program: it calls the system directly, with nothing between, so that the
// reference holds no cost of its own beyond the reads. (A Windows build, which
// the benchmark does not run, reads through an unbuffered stream instead.)
//
//   brindlex_readloop FILE
#include <cstdio>

#if defined(_WIN32)

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: brindlex_readloop FILE\n", stderr);
    return 2;
  }
  std::FILE* file = std::fopen(argv[1], "rb");
  if (file == nullptr || std::setvbuf(file, nullptr, _IONBF, 0) != 0) {
    std::perror(argv[1]);
    return 1;
  }
  char buffer[512];
  while (std::fread(buffer, 1, sizeof buffer, file) == sizeof buffer) {
  }
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (failed) {
    std::perror(argv[1]);
    return 1;
  }
  return 0;
}

#else

#include <fcntl.h>
#include <unistd.h>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: brindlex_readloop FILE\n", stderr);
    return 2;
  }
  const int fd = open(argv[1], O_RDONLY);
  if (fd < 0) {
    std::perror(argv[1]);
    return 1;
  }
  char buffer[512];
  for (;;) {
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got < 0) {
      std::perror(argv[1]);
      return 1;
    }
    if (got == 0) break;
  }
  close(fd);
  return 0;
}

#endif
