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

// The block in a channel's buffer as a reader that reads in place sees it:
// offsets from the block's first byte, the data of the block up to end(),
// the next byte to take at next(); the reader says what it took. The one
// who reads so must be the only one to take bytes from the channel.
class InputBlock {
 public:
  explicit InputBlock(FileChannel& channel) : channel_(channel) {}

  // The block's bytes; the marks of a reader are made from them.
  const char* bytes() const { return channel_.buffer.data(); }
  // The size of the buffer: 512 bytes, 1 on a character device.
  std::size_t capacity() const { return channel_.buffer.size(); }
  bool character_device() const { return channel_.character_device; }

  // Where the data of the block end (at a 0x1A, or where the read ended).
  std::size_t end() const { return channel_.limit; }
  // The offset of the next byte to take.
  std::size_t next() const { return channel_.position; }
  // No data byte is left to take in the block.
  bool Exhausted() const { return channel_.position >= channel_.limit; }
  // The data bytes not yet taken.
  std::string_view Untaken() const {
    return {channel_.buffer.data() + channel_.position, channel_.limit - channel_.position};
  }
  // The byte at the offset, the next one, the last data byte of the block.
  // REQUIRES: a data byte stands there.
  char At(std::size_t at) const { return channel_.buffer[at]; }
  char NextByte() const { return channel_.buffer[channel_.position]; }
  char LastByte() const { return channel_.buffer[channel_.limit - 1]; }
  // A data byte of the block follows the one at the offset.
  bool HasByteAfter(std::size_t at) const { return at + 1 < channel_.limit; }

  // Takes every byte before the offset, which is at or after next() and at
  // or before end().
  void TakeTo(std::size_t at) { channel_.position = at; }
  void TakeNext() { ++channel_.position; }
  void TakeRest() { channel_.position = channel_.limit; }
  // Takes the next byte, a character device's 0x1A, as the end of the data.
  void TakeAsDataEnd() {
    channel_.limit = ++channel_.position;
    channel_.end_met = true;
  }

  // A 0x1A ended the data before the end of what was read into the block.
  bool DataEndInside() const { return channel_.limit < channel_.count; }
  // Refills the exhausted block, the observer shown it (FillBuffer).
  bool Refill(BlockObserver& observer, const CallSite& site) {
    return FillBuffer(channel_, observer, site);
  }

 private:
  FileChannel& channel_;
};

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
