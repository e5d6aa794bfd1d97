// SPDX-License-Identifier: MIT
#include "runtime/file_channel.h"

#include <utility>

namespace brindlex {

// Keeps the open channels in a map ordered by number, which owns their records. The pointers and
// references handed out stay valid until Remove erases that number, since each record is allocated
// on its own. Nothing here touches a platform handle.
FileChannel* ChannelTable::Find(int number) {
  auto it = channels_.find(number);
  return it == channels_.end() ? nullptr : it->second.get();
}

const FileChannel* ChannelTable::Find(int number) const {
  auto it = channels_.find(number);
  return it == channels_.end() ? nullptr : it->second.get();
}

FileChannel& ChannelTable::Insert(std::unique_ptr<FileChannel> channel) {
  // Read before the move below, which empties the pointer.
  const int number = channel->number;
  // emplace does not replace: on a taken number the new record would be destroyed and the old one
  // returned.
  auto [it, inserted] = channels_.emplace(number, std::move(channel));
  return *it->second;
}

void ChannelTable::Remove(int number) {
  channels_.erase(number);
}

std::vector<int> ChannelTable::OpenNumbers() const {
  std::vector<int> numbers;
  for (const auto& [number, channel] : channels_) numbers.push_back(number);
  return numbers;
}

const FileChannel* ChannelTable::FindSameFile(const std::string& dos_path,
                                              const std::optional<platform::FileIdentity>& identity,
                                              std::optional<ChannelMode> only_mode) const {
  for (const auto& [number, channel] : channels_) {
    if (only_mode && channel->mode != *only_mode) continue;
    if (channel->path == dos_path) return channel.get();
    // Identities count only when both sides have one; otherwise the path alone decides.
    if (identity && channel->identity && *identity == *channel->identity) return channel.get();
  }
  return nullptr;
}

}  // namespace brindlex
