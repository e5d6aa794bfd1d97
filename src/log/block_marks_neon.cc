// SPDX-License-Identifier: MIT
// The block kernel with NEON (Advanced SIMD): 16 bytes at a time, as the SSE2
// kernel. Every 64-bit ARM processor has NEON; a 32-bit one runs the kernel
// when the system reports NEON, and the build's code elsewhere assumes none.
#include "log/block_marks.h"

#if defined(__aarch64__) || (defined(__arm__) && defined(__ARM_FP))
#include <arm_neon.h>

#include "platform/processor.h"
#define BRINDLEX_BLOCK_MARKS_NEON 1
#endif

#if defined(__aarch64__)
#define BRINDLEX_NEON_TARGET
#else
#define BRINDLEX_NEON_TARGET __attribute__((target("fpu=neon")))
#endif

namespace brindlex {

#if defined(BRINDLEX_BLOCK_MARKS_NEON)
namespace {

// The word of marks of 64 bytes from their four 16-byte comparisons, bit i
// for byte i, as SSE2's movemask gives a quarter: each byte keeps the bit of
// its place in its half of eight, and pairwise sums gather the bits, four
// quarters at once, into the word's eight bytes.
BRINDLEX_NEON_TARGET std::uint64_t WordOf(uint8x16_t q0, uint8x16_t q1, uint8x16_t q2,
                                          uint8x16_t q3) {
  const uint8x16_t place = {1, 2, 4, 8, 16, 32, 64, 128, 1, 2, 4, 8, 16, 32, 64, 128};
  q0 = vandq_u8(q0, place);
  q1 = vandq_u8(q1, place);
  q2 = vandq_u8(q2, place);
  q3 = vandq_u8(q3, place);
#if defined(__aarch64__)
  const uint8x16_t pairs = vpaddq_u8(vpaddq_u8(q0, q1), vpaddq_u8(q2, q3));
  return vgetq_lane_u64(vreinterpretq_u64_u8(vpaddq_u8(pairs, pairs)), 0);
#else
  const uint8x8_t p0 = vpadd_u8(vget_low_u8(q0), vget_high_u8(q0));
  const uint8x8_t p1 = vpadd_u8(vget_low_u8(q1), vget_high_u8(q1));
  const uint8x8_t p2 = vpadd_u8(vget_low_u8(q2), vget_high_u8(q2));
  const uint8x8_t p3 = vpadd_u8(vget_low_u8(q3), vget_high_u8(q3));
  return vget_lane_u64(vreinterpret_u64_u8(vpadd_u8(vpadd_u8(p0, p1), vpadd_u8(p2, p3))), 0);
#endif
}

// As the SSE2 kernel: the bytes are looked at as b ^ 0x10, at most 0x10
// exactly when b is a NUL or lies in 0x10..0x1F (0x1A among them, no CR, LF
// or tab), so one running minimum tells whether a NUL or a 0x1A may be
// there. All eight words are marked, those past n too, and then cleared: a
// loop without a branch.
BRINDLEX_NEON_TARGET bool MarkBlockNeon(const char* data, std::size_t n, BlockMarks& marks) {
  const uint8x16_t flip = vdupq_n_u8(0x10);
  const uint8x16_t cr_byte = vdupq_n_u8('\r' ^ 0x10);
  const uint8x16_t c_byte = vdupq_n_u8('C' ^ 0x10);
  const auto* const bytes = reinterpret_cast<const std::uint8_t*>(data);
  uint8x16_t low = flip;
  for (std::size_t w = 0; w < BlockMarks::kWords; ++w) {
    const std::uint8_t* const at = bytes + w * BlockMarks::kWordBits;
    const uint8x16_t q0 = veorq_u8(flip, vld1q_u8(at));
    const uint8x16_t q1 = veorq_u8(flip, vld1q_u8(at + 16));
    const uint8x16_t q2 = veorq_u8(flip, vld1q_u8(at + 32));
    const uint8x16_t q3 = veorq_u8(flip, vld1q_u8(at + 48));
    marks.cr[w] = WordOf(vceqq_u8(q0, cr_byte), vceqq_u8(q1, cr_byte), vceqq_u8(q2, cr_byte),
                         vceqq_u8(q3, cr_byte));
    marks.c[w] = WordOf(vceqq_u8(q0, c_byte), vceqq_u8(q1, c_byte), vceqq_u8(q2, c_byte),
                        vceqq_u8(q3, c_byte));
    low = vminq_u8(low, vminq_u8(vminq_u8(q0, q1), vminq_u8(q2, q3)));
  }
  if (n < kDiskBufferSize) ClearMarksFrom(n, marks);
#if defined(__aarch64__)
  return vminvq_u8(low) <= 0x10;
#else
  uint8x8_t least = vpmin_u8(vget_low_u8(low), vget_high_u8(low));
  least = vpmin_u8(least, least);
  least = vpmin_u8(least, least);
  least = vpmin_u8(least, least);
  return vget_lane_u8(least, 0) <= 0x10;
#endif
}

}  // namespace

BlockKernel NeonBlockKernel() {
  static const bool has_neon = platform::ProcessorHasNeon();
  return has_neon ? MarkBlockNeon : nullptr;
}
#else
BlockKernel NeonBlockKernel() {
  return nullptr;
}
#endif

}  // namespace brindlex
