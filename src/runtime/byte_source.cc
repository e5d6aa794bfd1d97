#include "runtime/byte_source.h"

#include <cstdint>
#include <cstring>
#include <span>

#include "runtime/condition_errors.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace brindlex {
namespace {

using CrBits = decltype(FileChannel::cr_bits);
constexpr std::size_t kWordBytes = 64;

// Clears the bits of the words from `first` on, which hold no data.
void ClearWordsFrom(std::size_t first, CrBits& bits) {
  for (std::size_t w = first; w < bits.size(); ++w) bits[w] = 0;
}

// Keeps only the bits below n of the word that holds bit n.
void ClearTailOfWord(std::size_t n, CrBits& bits) {
  if (n % kWordBytes != 0) bits[n / kWordBytes] &= (std::uint64_t{1} << (n % kWordBytes)) - 1;
}

// The vector forms below compare whole 64-byte words, so bytes at n and
// beyond (all inside the 512-byte buffer) are looked at too; their CR bits
// are cleared afterwards, and a NUL or 0x1A among them is only a false alarm.
// A byte b is a NUL or a 0x1A exactly when min(b, b ^ 0x1A) is 0, so one
// running minimum over the block tells whether either may be there.

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define BRINDLEX_MARK_CRS_AVX2 1
__attribute__((target("avx2"))) bool MarkCrsAvx2(const char* data, std::size_t n, CrBits& bits) {
  const __m256i cr = _mm256_set1_epi8('\r');
  const __m256i sub = _mm256_set1_epi8(0x1A);
  __m256i low = _mm256_set1_epi8(-1);
  const std::size_t words = (n + kWordBytes - 1) / kWordBytes;
  for (std::size_t w = 0; w < words; ++w) {
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + w * kWordBytes));
    const __m256i b =
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + w * kWordBytes + 32));
    const auto lo = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(a, cr)));
    const auto hi = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(b, cr)));
    bits[w] = (std::uint64_t{hi} << 32) | lo;
    low = _mm256_min_epu8(low, _mm256_min_epu8(a, _mm256_xor_si256(a, sub)));
    low = _mm256_min_epu8(low, _mm256_min_epu8(b, _mm256_xor_si256(b, sub)));
  }
  ClearWordsFrom(words, bits);
  ClearTailOfWord(n, bits);
  return _mm256_movemask_epi8(_mm256_cmpeq_epi8(low, _mm256_setzero_si256())) != 0;
}

bool HasAvx2() {
  static const bool has = __builtin_cpu_supports("avx2") != 0;
  return has;
}
#endif

// Sets the bit of every CR in data[0, n) and clears the others. Returns true
// when a NUL or a 0x1A may lie among those bytes (a false alarm costs only
// the exact search that follows).
BlockScan block_scan = BlockScan::kFastest;

bool MarkCrs(const std::vector<char>& buffer, std::size_t n, CrBits& bits) {
#if defined(BRINDLEX_MARK_CRS_AVX2)
  if (buffer.size() == kDiskBufferSize && block_scan == BlockScan::kFastest && HasAvx2()) {
    return MarkCrsAvx2(buffer.data(), n, bits);
  }
#endif
#if defined(__SSE2__)
  if (buffer.size() == kDiskBufferSize && block_scan != BlockScan::kPortable) {
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i sub = _mm_set1_epi8(0x1A);
    __m128i low = _mm_set1_epi8(-1);
    const char* data = buffer.data();
    const std::size_t words = (n + kWordBytes - 1) / kWordBytes;
    for (std::size_t w = 0; w < words; ++w) {
      std::uint64_t word = 0;
      for (int part = 0; part < 4; ++part) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(
            data + w * kWordBytes + 16 * static_cast<std::size_t>(part)));
        low = _mm_min_epu8(low, _mm_min_epu8(bytes, _mm_xor_si128(bytes, sub)));
        const auto mask = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, cr)));
        word |= std::uint64_t{mask} << (16 * part);
      }
      bits[w] = word;
    }
    ClearWordsFrom(words, bits);
    ClearTailOfWord(n, bits);
    return _mm_movemask_epi8(_mm_cmpeq_epi8(low, _mm_setzero_si128())) != 0;
  }
#endif
  bits.fill(0);
  const char* const data = buffer.data();
  for (const char* at = data; (at = static_cast<const char*>(std::memchr(
                                   at, '\r', n - static_cast<std::size_t>(at - data)))) != nullptr;
       ++at) {
    const auto i = static_cast<std::size_t>(at - data);
    bits[i / kWordBytes] |= std::uint64_t{1} << (i % kWordBytes);
    if (i + 1 == n) break;
  }
  return std::memchr(data, '\0', n) != nullptr || std::memchr(data, 0x1A, n) != nullptr;
}

// Clears the bits of the bytes at `limit` and beyond.
void ClearCrsFrom(std::size_t limit, CrBits& bits) {
  std::size_t w = limit / kWordBytes;
  if (w >= bits.size()) return;
  bits[w] &= (std::uint64_t{1} << (limit % kWordBytes)) - 1;
  for (++w; w < bits.size(); ++w) bits[w] = 0;
}

}  // namespace

void UseBlockScan(BlockScan scan) {
  block_scan = scan;
}

bool FillBuffer(FileChannel& channel, CallSite site) {
  if (channel.end_met) return false;
  if (channel.limit < channel.count) {
    // The position reached a 0x1A: it stays unread and the data have ended.
    channel.end_met = true;
    return false;
  }
  std::size_t got = 0;
  const platform::Condition condition =
      channel.os->Read(channel.handle, std::span<char>(channel.buffer), &got);
  if (condition != platform::Condition::kOk) {
    RaiseRefusal(RefusedCall::kRead, condition, channel.character_device, site);
  }
  channel.count = got;
  channel.position = 0;
  channel.limit = got;
  channel.holds_nul = false;
  if (MarkCrs(channel.buffer, got, channel.cr_bits)) {
    if (!channel.character_device && got > 0) {
      const void* eof = std::memchr(channel.buffer.data(), 0x1A, got);
      if (eof != nullptr) {
        channel.limit =
            static_cast<std::size_t>(static_cast<const char*>(eof) - channel.buffer.data());
        ClearCrsFrom(channel.limit, channel.cr_bits);
      }
    }
    channel.holds_nul = std::memchr(channel.buffer.data(), '\0', channel.limit) != nullptr;
  }
  if (channel.limit == 0) {
    channel.end_met = true;
    return false;
  }
  return true;
}

}  // namespace brindlex
