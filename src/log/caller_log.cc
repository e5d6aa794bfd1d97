// SPDX-License-Identifier: MIT
#include "log/caller_log.h"

#include <string_view>

#include "log/caller_entry.h"
#include "log/record_scan.h"

namespace brindlex {

void ScanCallerLog(RunContext& run, FileChannel& channel, RecentCallers& callers) {
  ScanRecords(run, channel, callers, FastestBlockKernel(), NoLook());
}

// `seen` must hold a function: an empty one throws std::bad_function_call when called.
void ScanCallerLog(RunContext& run, FileChannel& channel, RecentCallers& callers,
                   const EntrySeen& seen) {
  ScanRecords(run, channel, callers, FastestBlockKernel(),
              [&seen](const CallerEntryLayout& layout) {
                // Both views point into the detail line, so `seen` must copy what it keeps; an
                // entry_size of name.size() + 2 gives an empty time.
                seen(layout.name, std::string_view(layout.time, layout.time_size()));
              });
}

}  // namespace brindlex
