// SPDX-License-Identifier: MIT
// The scan's parts one at a time, as tests and fuzz targets take them: an
// entry derived alone, an entry text added to the list, the scan with a
// kernel of the test's choosing, the end test of a channel. A run uses none
// of them.
#ifndef BRINDLEX_TESTS_SUPPORT_SCAN_PARTS_H_
#define BRINDLEX_TESTS_SUPPORT_SCAN_PARTS_H_

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>

#include "base/copy_bytes.h"
#include "log/block_marks.h"
#include "log/caller_entry.h"
#include "log/record_scan.h"
#include "runtime/byte_source.h"
#include "runtime/call_site.h"
#include "runtime/file_channel.h"
#include "runtime/recent_callers.h"
#include "runtime/run_context.h"
#include "runtime/text_memory.h"

namespace brindlex {

// The entry text of a detail line held nowhere else: raises 5 "Illegal
// function call" for a line that does not fit the layout, 14 when a text of
// the derivation does not fit in text memory.
inline HeldText MakeCallerEntry(TextMemory& memory, std::string_view detail_line,
                                CallSite site = CallSite()) {
  const CallerEntryLayout layout = LayOutCallerEntry(memory, detail_line, 0, site);
  std::string entry(std::max(layout.size(), kEntryWriteRoom), '\0');
  WriteCallerEntry(layout, entry.data());
  entry.resize(layout.size());
  return HeldText(memory, std::move(entry), site);
}

// Adds an entry text made already, as the scan adds the one it writes.
inline void AddCaller(RecentCallers& callers, TextMemory& memory, std::string_view entry,
                      CallSite site = CallSite()) {
  AddCallerWritten(
      callers, memory, entry.size(),
      [entry](char* out) { CopyBytes(out, entry.data(), entry.size()); }, site);
}

// ScanCallerLog with the marks of each block made by the kernel given.
inline void ScanCallerLog(RunContext& run, FileChannel& channel, RecentCallers& callers,
                          BlockKernel kernel) {
  ScanRecords(run, channel, callers, kernel, NoLook());
}

// True when no byte of data remains on the channel; consumes nothing.
inline bool InputAtEnd(FileChannel& channel, CallSite site = CallSite()) {
  return channel.position >= channel.limit && !FillBuffer(channel, site);
}

}  // namespace brindlex

#endif  // BRINDLEX_TESTS_SUPPORT_SCAN_PARTS_H_
