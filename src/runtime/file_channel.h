// SPDX-License-Identifier: MIT
// FileChannel: the state of one open numbered channel, and the table of them.
#ifndef BRINDLEX_RUNTIME_FILE_CHANNEL_H_
#define BRINDLEX_RUNTIME_FILE_CHANNEL_H_

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace brindlex {

enum class ChannelMode { kInput, kOutput };

class ReadWatch;  // runtime/byte_source.h

inline constexpr int kFirstChannel = 1;
inline constexpr int kLastChannel = 255;
inline constexpr std::size_t kDiskBufferSize = 512;
inline constexpr std::size_t kDeviceBufferSize = 1;

struct FileChannel {
  int number = 0;
  ChannelMode mode = ChannelMode::kInput;
  platform::Handle handle = platform::kNoHandle;
  // The full DOS path made by ResolveFileName, or the device name ("SCRN:").
  std::string path;
  // The host file behind the channel, when it has one: a second name of the
  // same file (a link) is the same file.
  std::optional<platform::FileIdentity> identity;
  bool character_device = false;
  // SCRN: output goes through the console writer instead of a handle.
  bool console_writer = false;
  // The platform the handle belongs to.
  platform::Platform* os = nullptr;

  // The buffer: 512 bytes, 1 on a character device. Its size is held in
  // text memory while the channel is open.
  std::vector<char> buffer;
  std::size_t count = 0;     // valid bytes in the buffer
  std::size_t position = 0;  // reading: the next byte to deliver
  std::size_t limit = 0;     // reading: where the data end within the buffer (a 0x1A, or count)
  bool end_met = false;      // reading: the data end at `limit` (no refill follows); final
  // Reading: shown every block before a refill replaces it (the dry run's
  // account of what was read); none in a run.
  ReadWatch* watch = nullptr;

  // Writing side.
  std::uint8_t column = 0;   // bytes since the last CR, those below 0x20 not counted; modulo 256
  bool cut_pending = false;  // the file is cut to zero length before its first write
  // The bytes written, with the cut, are kept here instead of going to a
  // handle (the report of a preview); none for every other channel.
  std::string* held_output = nullptr;
};

// At most one record per channel number, 1 to 255.
class ChannelTable {
 public:
  // The open channel of that number, or nullptr.
  FileChannel* Find(int number);
  const FileChannel* Find(int number) const;
  // Adds the record of a newly opened channel. REQUIRES: its number is free.
  FileChannel& Insert(std::unique_ptr<FileChannel> channel);
  // Drops the record; the number is free again. Closes nothing.
  void Remove(int number);
  // The numbers of the open channels, ascending.
  std::vector<int> OpenNumbers() const;
  // An open channel on the same file: the same DOS path, or the same host
  // file through another name. With only_mode set, only channels of that
  // mode count.
  const FileChannel* FindSameFile(const std::string& dos_path,
                                  const std::optional<platform::FileIdentity>& identity,
                                  std::optional<ChannelMode> only_mode = std::nullopt) const;

 private:
  std::map<int, std::unique_ptr<FileChannel>> channels_;
};

}  // namespace brindlex

#endif  // BRINDLEX_RUNTIME_FILE_CHANNEL_H_
