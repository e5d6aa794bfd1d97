// brindlex_readloop: reads a file through 512-byte reads and does nothing
// else: the floor of what reading the caller log costs, for the benchmark to
// compare the scan with. The stream is unbuffered, so each 512-byte read
// asked of it is one read of the operating system.
//
//   brindlex_readloop FILE
#include <cstdio>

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
