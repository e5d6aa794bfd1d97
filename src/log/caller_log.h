// SPDX-License-Identifier: MIT
// The scan of the caller log.
#ifndef BRINDLEX_LOG_CALLER_LOG_H_
#define BRINDLEX_LOG_CALLER_LOG_H_

#include <functional>
#include <string_view>

#include "runtime/file_channel.h"
#include "runtime/recent_callers.h"
#include "runtime/run_context.h"

namespace brindlex {

// Reads the channel to the end of its data and keeps one entry text per
// caller record in the list. Leaves the channel open. Its errors are raised
// at its own calls: that of reading lines and that of deriving an entry.
void ScanCallerLog(RunContext& run, FileChannel& channel, RecentCallers& callers);

// The same, showing each record's entry to `seen` as it is derived, in the
// order of the log: its name and its shown time (the dry run's look).
using EntrySeen = std::function<void(std::string_view name, std::string_view time)>;
void ScanCallerLog(RunContext& run, FileChannel& channel, RecentCallers& callers,
                   const EntrySeen& seen);

}  // namespace brindlex

#endif  // BRINDLEX_LOG_CALLER_LOG_H_
