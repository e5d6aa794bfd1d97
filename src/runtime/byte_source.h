// The byte source of a channel opened for reading: 512-byte reads (1 byte on
// a character device), data that end at the physical end or at the first
// 0x1A (an ordinary byte on a character device), and a one-byte put-back.
// No byte is fetched from the operating system twice.
#ifndef BRINDLEX_RUNTIME_BYTE_SOURCE_H_
#define BRINDLEX_RUNTIME_BYTE_SOURCE_H_

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "runtime/call_site.h"
#include "runtime/file_channel.h"

namespace brindlex {

inline constexpr int kNoByte = -1;

// Refills an empty buffer and reports whether a data byte is now at the
// position; sets end_met at the physical end or at a 0x1A. Raises 75 (70 for
// a lock conflict, 57 on a character device) at the site when a read is
// refused; so does every operation below that may refill the buffer.
bool FillBuffer(FileChannel& channel, CallSite site);

// How the line ends of a block are found when it is read: the fastest way
// this processor has, or a given slower one. Every way finds the same; tests
// choose each in turn so that each is reached on any processor.
enum class BlockScan { kFastest, kSse2, kPortable };
void UseBlockScan(BlockScan scan);

// The next data byte (0 to 255), or kNoByte once the data have ended. The
// end, once met, is final.
inline int TakeByte(FileChannel& channel, CallSite site = CallSite()) {
  if (channel.position < channel.limit) {
    return static_cast<unsigned char>(channel.buffer[channel.position++]);
  }
  if (!FillBuffer(channel, site)) return kNoByte;
  return static_cast<unsigned char>(channel.buffer[channel.position++]);
}

// Puts back the byte that the last TakeByte delivered; the next take delivers
// it again. REQUIRES: the last take delivered a byte.
inline void PutBack(FileChannel& channel) {
  --channel.position;
}

// The data bytes already buffered from the position on, after refilling an
// empty buffer; empty once the data have ended. Consume() takes them.
inline std::string_view BufferedData(FileChannel& channel, CallSite site = CallSite()) {
  if (channel.position >= channel.limit && !FillBuffer(channel, site)) return {};
  return {channel.buffer.data() + channel.position, channel.limit - channel.position};
}

// Takes n bytes of what BufferedData() showed. REQUIRES: n <= its size.
inline void Consume(FileChannel& channel, std::size_t n) {
  channel.position += n;
}

// Bytes fetched from the operating system that no take has delivered yet:
// the buffer's from the position on, those from a 0x1A on included. Read
// only by the dry run, to find where a scan stopped.
inline std::size_t UnreadFetchedBytes(const FileChannel& channel) {
  return channel.count - channel.position;
}

inline constexpr std::size_t kNoCr = static_cast<std::size_t>(-1);

// The offset within the buffer of the first CR at or after the position and
// before the limit, or kNoCr; read from the CR bits that FillBuffer set, so
// it costs a few instructions, not a search.
inline std::size_t NextCr(const FileChannel& channel) {
  constexpr std::size_t kWordBits = 64;
  std::size_t word = channel.position / kWordBits;
  if (word >= channel.cr_bits.size()) return kNoCr;
  std::uint64_t bits =
      channel.cr_bits[word] & (~std::uint64_t{0} << (channel.position % kWordBits));
  while (bits == 0) {
    if (++word == channel.cr_bits.size()) return kNoCr;
    bits = channel.cr_bits[word];
  }
  return word * kWordBits + static_cast<std::size_t>(std::countr_zero(bits));
}

// True when no byte of data remains on the channel; consumes nothing.
inline bool InputAtEnd(FileChannel& channel, CallSite site = CallSite()) {
  return channel.position >= channel.limit && !FillBuffer(channel, site);
}

}  // namespace brindlex

#endif  // BRINDLEX_RUNTIME_BYTE_SOURCE_H_
