// The block kernel with SSE2: 16 bytes at a time.
#include "log/block_marks.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace brindlex {

#if defined(__SSE2__)
namespace {

// A byte b is a NUL or a 0x1A exactly when min(b, b ^ 0x1A) is 0, so one
// running minimum over the block tells whether either may be there. All
// eight words are marked, those past n too (a NUL there is a false alarm),
// and then cleared: a loop without a branch.
bool MarkBlockSse2(const char* data, std::size_t n, BlockMarks& marks) {
  const __m128i cr_byte = _mm_set1_epi8('\r');
  const __m128i c_byte = _mm_set1_epi8('C');
  const __m128i eof_byte = _mm_set1_epi8(0x1A);
  __m128i low = _mm_set1_epi8(-1);
  for (std::size_t w = 0; w < BlockMarks::kWords; ++w) {
    std::uint64_t cr = 0;
    std::uint64_t c = 0;
    for (std::size_t part = 0; part < 4; ++part) {
      const __m128i bytes = _mm_loadu_si128(
          reinterpret_cast<const __m128i*>(data + w * BlockMarks::kWordBits + 16 * part));
      low = _mm_min_epu8(low, _mm_min_epu8(bytes, _mm_xor_si128(bytes, eof_byte)));
      cr |= std::uint64_t{static_cast<std::uint16_t>(
                _mm_movemask_epi8(_mm_cmpeq_epi8(bytes, cr_byte)))}
            << (16 * part);
      c |= std::uint64_t{static_cast<std::uint16_t>(
               _mm_movemask_epi8(_mm_cmpeq_epi8(bytes, c_byte)))}
           << (16 * part);
    }
    marks.cr[w] = cr;
    marks.c[w] = c;
  }
  if (n < kDiskBufferSize) ClearMarksFrom(n, marks);
  return _mm_movemask_epi8(_mm_cmpeq_epi8(low, _mm_setzero_si128())) != 0;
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
