// SPDX-License-Identifier: MIT
// The block kernel with SSE2: 16 bytes at a time.
#include "log/block_marks.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace brindlex {

#if defined(__SSE2__)
namespace {

// Stores the bits of 16 bytes as a quarter of a word of marks, in the order
// the processor gives a word's bytes.
void StoreQuarter(__m128i equal, std::uint64_t& word, std::size_t quarter) {
  const auto bits = static_cast<std::uint16_t>(_mm_movemask_epi8(equal));
  std::memcpy(reinterpret_cast<char*>(&word) + 2 * quarter, &bits, 2);
}

// As the AVX2 kernel: the bytes are looked at as b ^ 0x10, at most 0x10
// exactly when b is a NUL or lies in 0x10..0x1F (0x1A among them, no CR, LF
// or tab), so one running minimum tells whether a NUL or a 0x1A may be
// there. All eight words are marked, those past n too, and then cleared: a
// loop without a branch.
bool MarkBlockSse2(const char* data, std::size_t n, BlockMarks& marks) {
  const __m128i flip = _mm_set1_epi8(0x10);
  const __m128i cr_byte = _mm_set1_epi8('\r' ^ 0x10);
  const __m128i c_byte = _mm_set1_epi8('C' ^ 0x10);
  // Marks word w and returns the minimum of its flipped bytes.
  const auto mark_word = [&](std::size_t w) {
    __m128i low = flip;
    for (std::size_t quarter = 0; quarter < 4; ++quarter) {
      const __m128i bytes =
          _mm_xor_si128(flip, _mm_loadu_si128(reinterpret_cast<const __m128i*>(
                                  data + w * BlockMarks::kWordBits + 16 * quarter)));
      StoreQuarter(_mm_cmpeq_epi8(bytes, cr_byte), marks.cr[w], quarter);
      StoreQuarter(_mm_cmpeq_epi8(bytes, c_byte), marks.c[w], quarter);
      low = quarter == 0 ? bytes : _mm_min_epu8(low, bytes);
    }
    return low;
  };
  __m128i low = mark_word(0);
  for (std::size_t w = 1; w < BlockMarks::kWords; ++w) low = _mm_min_epu8(low, mark_word(w));
  if (n < kDiskBufferSize) ClearMarksFrom(n, marks);
  return _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_max_epu8(low, flip), flip)) != 0;
}

}  // namespace

BlockKernel Sse2BlockKernel() {
  return MarkBlockSse2;
}
#else
BlockKernel Sse2BlockKernel() {
  return nullptr;
}
#endif

}  // namespace brindlex
