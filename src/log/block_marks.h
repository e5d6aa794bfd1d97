// SPDX-License-Identifier: MIT
// The marks of one block of a file read line by line, made in one pass as
// the block arrives: where its CRs stand, where its "C"s stand (a marker line
// starts with one), and whether a NUL or a 0x1A may be among its bytes.
//
// The kernels that make them sit in files of their own, one per instruction
// set, each beside the portable one; every kernel makes the same marks.
#ifndef BRINDLEX_LOG_BLOCK_MARKS_H_
#define BRINDLEX_LOG_BLOCK_MARKS_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "runtime/file_channel.h"

namespace brindlex {

struct BlockMarks {
  static constexpr std::size_t kWordBits = 64;
  static constexpr std::size_t kWords = kDiskBufferSize / kWordBits;
  // The kWords words of a block's marks, and one more with every bit set
  // that no kernel touches: a search for the next set bit stops there
  // without a bound check.
  using Bits = std::array<std::uint64_t, kWords + 1>;
  static constexpr Bits kNoMarks = [] {
    Bits bits{};
    bits[kWords] = ~std::uint64_t{0};
    return bits;
  }();
  // Bit i of word i / 64: byte i is a CR.
  Bits cr = kNoMarks;
  // Bit i: byte i is a "C".
  Bits c = kNoMarks;
};

// Marks data[0, n) in `marks`, with every bit at n and beyond clear, and
// returns true when a NUL or a 0x1A may lie among those bytes (a false alarm
// costs only an exact search). A vector kernel reads the whole 64-byte words
// that hold data[0, n). REQUIRES: data points to kDiskBufferSize readable
// bytes and n <= kDiskBufferSize.
using BlockKernel = bool (*)(const char* data, std::size_t n, BlockMarks& marks);

// Clears the bits at n and beyond, in both kinds of marks.
void ClearMarksFrom(std::size_t n, BlockMarks& marks);

// Each kernel of this build, or nullptr when this build or this processor
// cannot run it. The portable kernel is always there.
BlockKernel PortableBlockKernel();
BlockKernel Sse2BlockKernel();
BlockKernel Avx2BlockKernel();
BlockKernel NeonBlockKernel();

// The kernels this processor runs, the portable one first: for tests, which
// try every one of them.
std::vector<BlockKernel> BlockKernelsOfThisProcessor();

// The fastest kernel this processor runs, chosen once, at the first call.
BlockKernel FastestBlockKernel();

}  // namespace brindlex

#endif  // BRINDLEX_LOG_BLOCK_MARKS_H_
