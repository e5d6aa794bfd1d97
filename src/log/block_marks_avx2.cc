// The block kernel with AVX2: 32 bytes at a time, where the processor has it.
#include "log/block_marks.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define BRINDLEX_BLOCK_MARKS_AVX2 1
#endif

namespace brindlex {

#if defined(BRINDLEX_BLOCK_MARKS_AVX2)
namespace {

std::uint64_t Bits(__m256i low_half, __m256i high_half) __attribute__((target("avx2")));
std::uint64_t Bits(__m256i low_half, __m256i high_half) {
  return (std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(high_half))} << 32) |
         static_cast<std::uint32_t>(_mm256_movemask_epi8(low_half));
}

// As the SSE2 kernel: one running minimum finds a NUL or a 0x1A. All eight
// words are marked, those past n too, and then cleared: a loop without a
// branch.
__attribute__((target("avx2"))) bool MarkBlockAvx2(const char* data, std::size_t n,
                                                   BlockMarks& marks) {
  const __m256i cr_byte = _mm256_set1_epi8('\r');
  const __m256i c_byte = _mm256_set1_epi8('C');
  const __m256i eof_byte = _mm256_set1_epi8(0x1A);
  __m256i low = _mm256_set1_epi8(-1);
  for (std::size_t w = 0; w < BlockMarks::kWords; ++w) {
    const char* const at = data + w * BlockMarks::kWordBits;
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 32));
    low = _mm256_min_epu8(low, _mm256_min_epu8(_mm256_min_epu8(a, _mm256_xor_si256(a, eof_byte)),
                                               _mm256_min_epu8(b, _mm256_xor_si256(b, eof_byte))));
    marks.cr[w] = Bits(_mm256_cmpeq_epi8(a, cr_byte), _mm256_cmpeq_epi8(b, cr_byte));
    marks.c[w] = Bits(_mm256_cmpeq_epi8(a, c_byte), _mm256_cmpeq_epi8(b, c_byte));
  }
  if (n < kDiskBufferSize) ClearMarksFrom(n, marks);
  return _mm256_movemask_epi8(_mm256_cmpeq_epi8(low, _mm256_setzero_si256())) != 0;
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
