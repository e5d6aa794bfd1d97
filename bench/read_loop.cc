// brindlex_readloop: reads a file through 512-byte read() calls and does
// nothing else: the floor of what reading the caller log costs, for the
// benchmark to compare the scan with.
//
//   brindlex_readloop FILE
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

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
