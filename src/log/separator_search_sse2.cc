// SPDX-License-Identifier: MIT
// The separator search with SSE2: 16 bytes looked at for a "c" at a time.
// SSE2 is part of every x86-64 processor, so where the build has it, it is
// the search FindSeparator makes.
#include <bit>
#include <cstdint>
#include <cstring>

#include "log/separator_search.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace brindlex {

#if defined(__SSE2__)
namespace {

// Each "c" found is compared with the rest of the separator in one 8-byte
// compare; the first "c" at or past the last place the separator may start
// ends the search. A look starts at most 9 bytes before the end of s, so the
// 16 bytes it takes reach at most 7 bytes past it; the first look is made
// whatever the size, which is why 16 bytes from s must be readable too.
std::size_t FindSeparatorSse2(const char* s, std::size_t size) {
  const __m128i first = _mm_set1_epi8(kSeparator.front());
  std::uint64_t rest;
  static_assert(kSeparator.size() == 1 + sizeof rest);
  std::memcpy(&rest, kSeparator.data() + 1, sizeof rest);
  for (std::size_t base = 0;; base += 16) {
    auto hits = static_cast<std::uint32_t>(_mm_movemask_epi8(
        _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + base)), first)));
    for (; hits != 0; hits &= hits - 1) {
      const std::size_t at = base + static_cast<std::size_t>(std::countr_zero(hits));
      if (at + kSeparator.size() > size) return 0;
      std::uint64_t bytes;
      std::memcpy(&bytes, s + at + 1, sizeof bytes);
      if (bytes == rest) return at + 1;
    }
    if (base + 16 + kSeparator.size() > size) return 0;
  }
}

}  // namespace

SeparatorSearch Sse2SeparatorSearch() {
  return FindSeparatorSse2;
}

std::size_t FindSeparator(const char* s, std::size_t size) {
  return FindSeparatorSse2(s, size);
}
#else
SeparatorSearch Sse2SeparatorSearch() {
  return nullptr;
}

std::size_t FindSeparator(const char* s, std::size_t size) {
  return PortableSeparatorSearch()(s, size);
}
#endif

}  // namespace brindlex
