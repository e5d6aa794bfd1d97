// SPDX-License-Identifier: MIT
#include "log/caller_log.h"

#include <cstddef>
#include <string>
#include <string_view>

#include "log/caller_entry.h"
#include "log/line_reader.h"

namespace brindlex {
namespace {

// Lines that are not detail lines are only measured. The detail line is read
// in place or into the reader's storage and held while its entry is written
// straight into the list; text memory counts them exactly as ReadLine,
// MakeCallerEntry and AddCaller do. A run's scan sees nothing (NoLook), so
// it pays for no look.
struct NoLook {
  void operator()(const CallerEntryLayout&) const {}
};

template <typename Look>
void ScanRecords(RunContext& run, FileChannel& channel, RecentCallers& callers, BlockKernel kernel,
                 const Look& look) {
  LineReader reader(run.memory, channel, kernel);
  std::string_view detail;
  while (!reader.AtEnd()) {
    if (!reader.SkipToRecord(detail)) continue;
    // The detail line is taken whatever it holds. ReadLine leaves room for
    // twice it, so holding it cannot fail; the derivation, the one check made
    // while it is held, counts it without its being taken.
    const CallerEntryLayout layout = LayOutHeldCallerEntry(run.memory, detail);
    look(layout);
    AddCallerWritten<EntryRoom::kKnown>(callers, run.memory, layout.size(),
                                        [&layout](char* out) { WriteCallerEntry(layout, out); });
  }
}

}  // namespace

void ScanCallerLog(RunContext& run, FileChannel& channel, RecentCallers& callers,
                   BlockKernel kernel) {
  ScanRecords(run, channel, callers, kernel, NoLook());
}

void ScanCallerLog(RunContext& run, FileChannel& channel, RecentCallers& callers) {
  ScanCallerLog(run, channel, callers, FastestBlockKernel());
}

void ScanCallerLog(RunContext& run, FileChannel& channel, RecentCallers& callers,
                   const EntrySeen& seen) {
  ScanRecords(run, channel, callers, FastestBlockKernel(),
              [&seen](const CallerEntryLayout& layout) {
                seen(layout.name, std::string_view(layout.time, layout.time_size()));
              });
}

}  // namespace brindlex
