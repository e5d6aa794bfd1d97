// SPDX-License-Identifier: MIT
#include "log/block_marks.h"

namespace brindlex {

// Cuts a block's marks off at n, and picks a kernel from a list that runs from portable to
// fastest.
void ClearMarksFrom(std::size_t n, BlockMarks& marks) {
  for (std::size_t w = 0; w < BlockMarks::kWords; ++w) {
    const std::size_t first = w * BlockMarks::kWordBits;
    std::uint64_t keep = 0;
    if (n >= first + BlockMarks::kWordBits) {
      keep = ~std::uint64_t{0};
    } else if (n > first) {
      // The branch above keeps this shift below 64; n = 70 leaves word 1 its low 6 bits.
      keep = (std::uint64_t{1} << (n - first)) - 1;
    }
    marks.cr[w] &= keep;
    marks.c[w] &= keep;
  }
}

std::vector<BlockKernel> BlockKernelsOfThisProcessor() {
  std::vector<BlockKernel> kernels;
  for (const BlockKernel kernel :
       {PortableBlockKernel(), Sse2BlockKernel(), Avx2BlockKernel(), NeonBlockKernel()}) {
    if (kernel != nullptr) kernels.push_back(kernel);
  }
  return kernels;
}

BlockKernel FastestBlockKernel() {
  // The portable kernel is never null, so the list has a last entry.
  static const BlockKernel fastest = BlockKernelsOfThisProcessor().back();
  return fastest;
}

}  // namespace brindlex
