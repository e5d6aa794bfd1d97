// SPDX-License-Identifier: MIT
// --whole-report FILE: whether a file is a whole report, as a run writes it,
// for the event scripts, which publish a copy of the report only when it is.
#ifndef BRINDLEX_APP_WHOLE_REPORT_H_
#define BRINDLEX_APP_WHOLE_REPORT_H_

#include <string>
#include <string_view>

#include "platform/platform.h"

namespace brindlex {

// Why the bytes are not a whole report; empty when they are one: the rule
// line, a title line that ends in " - last N callers" (N from 0 to 20), the
// rule line, N entry lines that begin with 14 spaces, the rule line, every
// line ended by CR LF and nothing after the last one. A report cut anywhere
// fails it, even where the cut falls at the end of a line.
std::string WholeReportFault(std::string_view bytes);

// Looks at the file that the host path names, without changing it, or reads
// standard input for "-": exit status 0 when it is a regular file that holds
// a whole report; 1 when not, with one line on standard error that says why.
int RunWholeReportCheck(platform::Platform& os, const std::string& host_path);

}  // namespace brindlex

#endif  // BRINDLEX_APP_WHOLE_REPORT_H_
