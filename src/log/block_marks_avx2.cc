// SPDX-License-Identifier: MIT
// The block kernel with AVX2: 32 bytes at a time, where the processor has it.
#include "log/block_marks.h"

#include <cstring>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define BRINDLEX_BLOCK_MARKS_AVX2 1
#endif

namespace brindlex {

#if defined(BRINDLEX_BLOCK_MARKS_AVX2)
namespace {

// Stores the bits of 32 bytes as one half of a word of marks: the low half
// first, as the processor orders a word's bytes.
__attribute__((target("avx2"))) void StoreHalf(__m256i equal, std::uint64_t& word, int half) {
  const int bits = _mm256_movemask_epi8(equal);
  std::memcpy(reinterpret_cast<char*>(&word) + 4 * half, &bits, 4);
}

// The bytes are looked at as b ^ 0x10 (a load and a flip in one step, as
// each is needed only so): that is at most 0x10 exactly when b is a NUL or
// lies in 0x10..0x1F, which holds 0x1A but no CR, LF or tab, so one running
// minimum tells whether a NUL or a 0x1A may be there. All eight words are
// marked, those past n too (a NUL there is a false alarm), and then cleared:
// a loop without a branch.
__attribute__((target("avx2"))) bool MarkBlockAvx2(const char* data, std::size_t n,
                                                   BlockMarks& marks) {
  const __m256i flip = _mm256_set1_epi8(0x10);
  const __m256i cr_byte = _mm256_set1_epi8('\r' ^ 0x10);
  const __m256i c_byte = _mm256_set1_epi8('C' ^ 0x10);
  // Marks word w and returns the minimum of its flipped bytes.
  const auto mark_word = [&](std::size_t w) __attribute__((target("avx2"))) {
    const char* const at = data + w * BlockMarks::kWordBits;
    const __m256i a =
        _mm256_xor_si256(flip, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at)));
    const __m256i b =
        _mm256_xor_si256(flip, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 32)));
    StoreHalf(_mm256_cmpeq_epi8(a, cr_byte), marks.cr[w], 0);
    StoreHalf(_mm256_cmpeq_epi8(b, cr_byte), marks.cr[w], 1);
    StoreHalf(_mm256_cmpeq_epi8(a, c_byte), marks.c[w], 0);
    StoreHalf(_mm256_cmpeq_epi8(b, c_byte), marks.c[w], 1);
    return _mm256_min_epu8(a, b);
  };
  __m256i low = mark_word(0);
  for (std::size_t w = 1; w < BlockMarks::kWords; ++w) low = _mm256_min_epu8(low, mark_word(w));
  if (n < kDiskBufferSize) ClearMarksFrom(n, marks);
  return _mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_max_epu8(low, flip), flip)) != 0;
}

}  // namespace

BlockKernel Avx2BlockKernel() {
  static const bool has_avx2 = __builtin_cpu_supports("avx2") != 0;
  return has_avx2 ? MarkBlockAvx2 : nullptr;
}
#else
BlockKernel Avx2BlockKernel() {
  return nullptr;
}
#endif

}  // namespace brindlex
