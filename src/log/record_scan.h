// SPDX-License-Identifier: MIT
// The scan's loop over the records of a caller log, with the marks of each
// block made by a kernel given and a look at each entry as it is derived.
#ifndef BRINDLEX_LOG_RECORD_SCAN_H_
#define BRINDLEX_LOG_RECORD_SCAN_H_

#include <string_view>

#include "log/block_marks.h"
#include "log/caller_entry.h"
#include "log/line_reader.h"
#include "runtime/call_site.h"
#include "runtime/file_channel.h"
#include "runtime/recent_callers.h"
#include "runtime/run_context.h"

namespace brindlex {

// A look that sees nothing: a run's scan pays for none.
struct NoLook {
  void operator()(const CallerEntryLayout&) const {}
};

// The scan's two error locations, where lines are read and where an entry
// is derived: the sites that those calls had when the loop stood in
// log/caller_log.cc, kept wherever its code stands, so that moving the code
// moves no error location.
inline constexpr CallSite kScanReadSite{"src/log/caller_log.cc", 26};
inline constexpr CallSite kScanEntrySite{"src/log/caller_log.cc", 33};

// Lines that are not detail lines are only measured. The detail line is read
// in place or into the reader's storage and held while its entry is written
// straight into the list; text memory counts them exactly as a line read
// alone, an entry derived alone and an entry text added would be counted.
template <typename Look>
void ScanRecords(RunContext& run, FileChannel& channel, RecentCallers& callers, BlockKernel kernel,
                 const Look& look) {
  LineReader reader(run.memory, channel, kernel, kScanReadSite);
  std::string_view detail;
  while (!reader.AtEnd()) {
    if (!reader.SkipToRecord(detail)) continue;
    // The detail line is taken whatever it holds. ReadLine leaves room for
    // twice it, so holding it cannot fail; the derivation, the one check made
    // while it is held, counts it without its being taken.
    const CallerEntryLayout layout =
        LayOutCallerEntry(run.memory, detail, detail.size(), kScanEntrySite);
    look(layout);
    AddCallerWritten<EntryRoom::kKnown>(callers, run.memory, layout.size(),
                                        [&layout](char* out) { WriteCallerEntry(layout, out); });
  }
}

}  // namespace brindlex

#endif  // BRINDLEX_LOG_RECORD_SCAN_H_
