// SPDX-License-Identifier: MIT
// The separator search in portable C++: 8 bytes looked at for a "c" at a
// time where the processor is little-endian, else the text operation.
#include <bit>
#include <cstdint>
#include <cstring>

#include "log/separator_search.h"
#include "log/text_ops.h"

namespace brindlex {
namespace {

// Each "c" found is compared with the rest of the separator in one 8-byte
// compare. Every load lies within s: the last place the separator may
// start is 9 bytes before its end.
std::size_t FindSeparatorPortable(const char* s, std::size_t size) {
  static_assert(kSeparator.size() == 9);
  if (size < kSeparator.size()) return 0;
  if constexpr (std::endian::native == std::endian::little) {
    const std::size_t last = size - kSeparator.size();
    std::uint64_t rest;
    std::memcpy(&rest, kSeparator.data() + 1, sizeof rest);
    constexpr std::uint64_t kOnes = 0x0101010101010101;
    constexpr std::uint64_t kLows = 0x7F7F7F7F7F7F7F7F;
    for (std::size_t base = 0; base <= last; base += 8) {
      std::uint64_t word;
      std::memcpy(&word, s + base, sizeof word);
      const std::uint64_t x = word ^ (kOnes * static_cast<unsigned char>(kSeparator.front()));
      // The high bit of each byte that is 0 in x, exactly: no carry crosses
      // from one byte into the next.
      std::uint64_t hits = ~(((x & kLows) + kLows) | x | kLows);
      if (last - base < 7) hits &= ~std::uint64_t{0} >> (8 * (7 - (last - base)));
      for (; hits != 0; hits &= hits - 1) {
        const std::size_t at = base + static_cast<std::size_t>(std::countr_zero(hits)) / 8;
        std::uint64_t bytes;
        std::memcpy(&bytes, s + at + 1, sizeof bytes);
        if (bytes == rest) return at + 1;
      }
    }
    return 0;
  } else {
    return TextFind(std::string_view(s, size), kSeparator);
  }
}

}  // namespace

SeparatorSearch PortableSeparatorSearch() {
  return FindSeparatorPortable;
}

std::vector<SeparatorSearch> SeparatorSearchesOfThisBuild() {
  std::vector<SeparatorSearch> searches{PortableSeparatorSearch()};
  if (Sse2SeparatorSearch() != nullptr) searches.push_back(Sse2SeparatorSearch());
  return searches;
}

}  // namespace brindlex
