// SPDX-License-Identifier: MIT
// The byte source of a channel opened for reading: 512-byte reads (1 byte on
// a character device), data that end at the physical end or at the first
// 0x1A (an ordinary byte on a character device), and a one-byte put-back.
// No byte is fetched from the operating system twice.
#ifndef BRINDLEX_RUNTIME_BYTE_SOURCE_H_
#define BRINDLEX_RUNTIME_BYTE_SOURCE_H_

#include <cstddef>
#include <functional>
#include <string_view>

#include "runtime/call_site.h"
#include "runtime/file_channel.h"

namespace brindlex {

inline constexpr int kNoByte = -1;

// Looks at each block as it arrives, for a reader that keeps marks of its
// own: sees the bytes just read, before the 0x1A rule has set where the data
// end, and says whether a 0x1A may be among them (a false alarm costs only
// an exact search).
class BlockObserver {
 public:
  virtual bool SeeBlock(const char* data, std::size_t n) = 0;

 protected:
  ~BlockObserver() = default;
};

// Refills an empty buffer and reports whether a data byte is now at the
// position; sets end_met at the physical end or at a 0x1A. Raises 75 (70 for
// a lock conflict, 57 on a character device) at the site when a read is
// refused; so does every operation below that may refill the buffer.
bool FillBuffer(FileChannel& channel, CallSite site);
// The same, with the observer shown the block; the site is read only when a
// read is refused.
bool FillBuffer(FileChannel& channel, BlockObserver& observer, const CallSite& site);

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

// Sees what is read on a channel: its open, then each block whole, just
// before a refill replaces it (its reader has taken every data byte of it
// by then). The dry run tells lines and records by it; a run has none, so
// its reads pay one test per block.
class ReadWatch {
 public:
  virtual void Opened(const FileChannel& channel) = 0;
  virtual void Replaced(const FileChannel& channel, std::string_view block) = 0;

 protected:
  ~ReadWatch() = default;
};

// What the buffer holds that a take has delivered: with the blocks a watch
// was shown, every byte taken from the channel so far.
inline std::string_view TakenOfBuffer(const FileChannel& channel) {
  return {channel.buffer.data(), channel.position};
}
// What the buffer holds of what was read, those from a 0x1A on included.
inline std::string_view FetchedOfBuffer(const FileChannel& channel) {
  return {channel.buffer.data(), channel.count};
}

// Shows `see` the bytes of a disk file after the 0x1A that ended its data:
// the rest of the buffer, then the rest of the file, read on the channel's
// handle. A failed read ends them; nothing is raised. Shows nothing on a
// character device, whose data a 0x1A does not end, or when no 0x1A did.
void ReadPastDataEnd(FileChannel& channel, const std::function<void(std::string_view)>& see);

}  // namespace brindlex

#endif  // BRINDLEX_RUNTIME_BYTE_SOURCE_H_
