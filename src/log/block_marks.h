// The marks of one block of a file read line by line, made in one pass as
// the block arrives: where its CRs stand, where a "C" stands right after a
// CR or one byte after a CR (the only places a marker line can start), and
// whether a NUL or a 0x1A may be among its bytes.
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
  // Bit i of word i / 64: byte i is a CR.
  std::array<std::uint64_t, kWords> cr{};
  // Bit i: byte i is a "C" and byte i - 1 or byte i - 2 is a CR.
  std::array<std::uint64_t, kWords> candidate{};
};

// Marks data[0, n) in `marks`, with every bit at n and beyond clear, and
// returns true when a NUL or a 0x1A may lie among those bytes (a false alarm
// costs only an exact search). A vector kernel reads the whole 64-byte words
// that hold data[0, n). REQUIRES: data points to kDiskBufferSize readable
// bytes and n <= kDiskBufferSize.
using BlockKernel = bool (*)(const char* data, std::size_t n, BlockMarks& marks);

// The candidate bits of a word from its "C" bits and its CR bits, and the CR
// bits of the word before it.
inline std::uint64_t CandidateBits(std::uint64_t c, std::uint64_t cr, std::uint64_t cr_before) {
  return c & ((cr << 1) | (cr << 2) | (cr_before >> 63) | (cr_before >> 62));
}

// Each kernel of this build, or nullptr when this build or this processor
// cannot run it. The portable kernel is always there.
BlockKernel PortableBlockKernel();
BlockKernel Sse2BlockKernel();
BlockKernel Avx2BlockKernel();

// The kernels this processor runs, the portable one first: for tests, which
// try every one of them.
std::vector<BlockKernel> BlockKernelsOfThisProcessor();

// The fastest kernel this processor runs, chosen once, at the first call.
BlockKernel FastestBlockKernel();

}  // namespace brindlex

#endif  // BRINDLEX_LOG_BLOCK_MARKS_H_
