// SPDX-License-Identifier: MIT
// The block kernel in portable C++: one byte at a time, bytes past n unread.
#include "log/block_marks.h"

namespace brindlex {
namespace {

bool MarkBlockPortable(const char* data, std::size_t n, BlockMarks& marks) {
  bool nul_or_eof = false;
  for (std::size_t w = 0; w < BlockMarks::kWords; ++w) {
    std::uint64_t cr = 0;
    std::uint64_t c = 0;
    const std::size_t first = w * BlockMarks::kWordBits;
    for (std::size_t i = first; i < n && i < first + BlockMarks::kWordBits; ++i) {
      const std::uint64_t bit = std::uint64_t{1} << (i - first);
      if (data[i] == '\r') cr |= bit;
      if (data[i] == 'C') c |= bit;
      if (data[i] == '\0' || data[i] == '\x1A') nul_or_eof = true;
    }
    marks.cr[w] = cr;
    marks.c[w] = c;
  }
  return nul_or_eof;
}

}  // namespace

BlockKernel PortableBlockKernel() {
  return MarkBlockPortable;
}

}  // namespace brindlex
