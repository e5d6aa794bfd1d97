#include "runtime/byte_source.h"

#include <cstdint>
#include <cstring>
#include <span>

#include "runtime/run_time_error.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace brindlex {
namespace {

using CrBits = decltype(FileChannel::cr_bits);
constexpr std::size_t kWordBytes = 64;

// Sets the bit of every CR in data[0, n) and clears the others. Returns true
// when a NUL or a 0x1A may lie among those bytes (a false alarm costs only
// the exact search that follows).
bool MarkCrs(const std::vector<char>& buffer, std::size_t n, CrBits& bits) {
  bits.fill(0);
#if defined(__SSE2__)
  if (buffer.size() == kDiskBufferSize) {
    // Whole 64-byte words are compared, so bytes at n and beyond (all inside
    // the buffer) are looked at too; their CR bits are cleared below.
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i nul = _mm_setzero_si128();
    const __m128i sub = _mm_set1_epi8(0x1A);
    __m128i special = _mm_setzero_si128();
    const char* data = buffer.data();
    const std::size_t words = (n + kWordBytes - 1) / kWordBytes;
    for (std::size_t w = 0; w < words; ++w) {
      std::uint64_t word = 0;
      for (int part = 0; part < 4; ++part) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(
            data + w * kWordBytes + 16 * static_cast<std::size_t>(part)));
        special = _mm_or_si128(
            special, _mm_or_si128(_mm_cmpeq_epi8(bytes, nul), _mm_cmpeq_epi8(bytes, sub)));
        const auto mask = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, cr)));
        word |= std::uint64_t{mask} << (16 * part);
      }
      bits[w] = word;
    }
    if (n % kWordBytes != 0) bits[n / kWordBytes] &= (std::uint64_t{1} << (n % kWordBytes)) - 1;
    return _mm_movemask_epi8(special) != 0;
  }
#endif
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

bool FillBuffer(FileChannel& channel) {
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
    RaiseReadFailure(condition, channel.character_device);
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
