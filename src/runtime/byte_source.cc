// SPDX-License-Identifier: MIT
#include "runtime/byte_source.h"

#include <cstring>
#include <span>
#include <string>

#include "runtime/condition_errors.h"

namespace brindlex {
namespace {

// Ends the data at the buffer's first 0x1A, if it holds one; false when no
// data byte is left before it. The 0x1A stays unread: the position reaches
// it and the next refill finds the end. Out of line, as most blocks never
// need it: the refill keeps nothing across its call.
[[gnu::noinline]] bool EndAtEof(FileChannel& channel) {
  const void* eof = std::memchr(channel.buffer.data(), 0x1A, channel.count);
  if (eof == nullptr) return true;
  channel.limit = static_cast<std::size_t>(static_cast<const char*>(eof) - channel.buffer.data());
  channel.end_met = true;
  return channel.limit != 0;
}

bool Fill(FileChannel& channel, BlockObserver* observer, const CallSite& site) {
  if (channel.end_met) return false;
  if (channel.watch != nullptr) channel.watch->Replaced(channel, FetchedOfBuffer(channel));
  const platform::ReadResult read =
      channel.os->Read(channel.handle, std::span<char>(channel.buffer));
  if (read.condition != platform::Condition::kOk) {
    // A refused read leaves the buffer empty.
    channel.count = 0;
    channel.position = 0;
    channel.limit = 0;
    RaiseRefusal(RefusedCall::kRead, read.condition, channel.character_device, site);
  }
  const std::size_t got = read.got;
  channel.count = got;
  channel.position = 0;
  channel.limit = got;
  if (got == 0) {
    channel.end_met = true;
    return false;
  }
  if (observer != nullptr && !observer->SeeBlock(channel.buffer.data(), got)) return true;
  return channel.character_device || EndAtEof(channel);
}

}  // namespace

void ReadPastDataEnd(FileChannel& channel, const std::function<void(std::string_view)>& see) {
  if (channel.character_device || !channel.end_met || channel.limit >= channel.count) return;
  see(std::string_view(channel.buffer.data() + channel.limit + 1,
                       channel.count - channel.limit - 1));
  std::string block(65536, '\0');
  for (;;) {
    const platform::ReadResult read = channel.os->Read(channel.handle, std::span<char>(block));
    if (read.condition != platform::Condition::kOk || read.got == 0) return;
    see(std::string_view(block.data(), read.got));
  }
}

bool FillBuffer(FileChannel& channel, CallSite site) {
  return Fill(channel, nullptr, site);
}

bool FillBuffer(FileChannel& channel, BlockObserver& observer, const CallSite& site) {
  return Fill(channel, &observer, site);
}

}  // namespace brindlex
