// SPDX-License-Identifier: MIT
// CheckReport: what OpenReport would meet, found without opening, creating or
// changing anything.
#ifndef BRINDLEX_REPORT_REPORT_CHECK_H_
#define BRINDLEX_REPORT_REPORT_CHECK_H_

#include <string>
#include <string_view>

#include "runtime/call_site.h"
#include "runtime/channels.h"
#include "runtime/run_context.h"

namespace brindlex {

struct ReportCheck {
  enum class Kind { kExistingFile, kNewFile, kDevice };
  Kind kind = Kind::kNewFile;
  // The full DOS path, or the device name ("COM1:").
  std::string dos_path;
  // The host file or device a run would write; empty for a device name
  // with a colon.
  std::string host_path;
};

// Applies OpenReport's rules to the name as far as they can be applied
// without an open: the name rules (52, 64, 68), the devices that take no
// output (54, 68), the same file as an open channel (55), a missing
// directory (76), an existing file that refuses writing or a directory that
// refuses a new file (75; 70 on a read-only file system). Raises what
// OpenReport would raise. Locks and a disk that cannot take the file are not
// found here.
// before_check looks at the target as OpenReport's before_open does.
ReportCheck CheckReport(RunContext& run, std::string_view report_file, CallSite site = CallSite(),
                        const TargetCheck& before_check = TargetCheck());

}  // namespace brindlex

#endif  // BRINDLEX_REPORT_REPORT_CHECK_H_
