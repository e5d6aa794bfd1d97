// SPDX-License-Identifier: MIT
// The dry run of --check: what a run would find, and where it would fail.
#ifndef BRINDLEX_APP_CHECK_RUN_H_
#define BRINDLEX_APP_CHECK_RUN_H_

#include "platform/platform.h"

namespace brindlex {

// Shows the run's console lines, reads brindlex.dat, opens and scans the
// caller log as a run does and raises the same errors, but only checks the
// report (CheckReport): no file is opened for writing, created or changed.
// After a complete scan it shows the settings, the files and what the scan
// found; after an error, the error report and one line more that says in
// which file and line it happened. Never waits for a key. Returns the exit
// status, 0 or 255, as a run would.
// With kPreview, a complete scan is followed by the report that a run would
// write (PreviewText), made by the run's own report code.
enum class CheckMode { kCheck, kPreview };
int RunCheck(platform::Platform& os, CheckMode mode = CheckMode::kCheck);

}  // namespace brindlex

#endif  // BRINDLEX_APP_CHECK_RUN_H_
