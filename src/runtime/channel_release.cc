// SPDX-License-Identifier: MIT
#include "runtime/channel_release.h"

namespace brindlex {

// Frees what an open channel holds, its record last, since the handle and buffer size are read
// from that record.
void ReleaseChannel(RunContext& run, int number) {
  FileChannel* channel = run.channels.Find(number);
  if (channel == nullptr) return;
  if (channel->handle != platform::kNoHandle) run.os.Close(channel->handle);
  run.memory.Release(channel->buffer.size());
  run.channels.Remove(number);
}

}  // namespace brindlex
