// SPDX-License-Identifier: MIT
// What --check explains beyond a run's own errors: which name rule refused a
// name or changed it, and the files whose encoding or content a run would
// misread or write over.
#ifndef BRINDLEX_APP_CHECK_HINTS_H_
#define BRINDLEX_APP_CHECK_HINTS_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/board_warnings.h"
#include "platform/platform.h"
#include "report/report_check.h"
#include "runtime/run_time_error.h"

namespace brindlex {

// The lines, "Hint: ..." without a line end, that explain a name of
// brindlex.dat's or a run's own: after `error` (64) which rule refused it;
// for each of its files or folders that the 8.3 rules changed, what they
// made of it, with the short name the system gives the long one when it
// gives one. Nothing for a device name.
std::vector<std::string> NameHints(platform::Platform& os, std::string_view name,
                                   std::optional<ErrorCode> error = std::nullopt);

// Whether the bytes look like UTF-16: a UTF-16 byte-order mark, or a NUL
// after every other byte (or before it) in the first of them.
bool LooksLikeUtf16(std::string_view start);

// The files a run reads, for the warnings about their encoding.
enum class ReadFile { kSettings, kCallerLog };

// Warns when the named file (a regular file; shown as `shown`) looks like
// UTF-16, and when the caller log begins with a UTF-8 byte-order mark,
// which makes its first line no marker line. Reads the file's first bytes
// through a handle of its own; a name that cannot be read gives nothing.
void EncodingWarnings(platform::Platform& os, std::string_view name, ReadFile file,
                      std::string_view shown, BoardWarnings& warnings);

// Warns when the report is an existing file that holds something but is no
// report of this program and has no marker line: the guard lets a run
// write over it.
void ReportWarnings(platform::Platform& os, const ReportCheck& report, BoardWarnings& warnings);

}  // namespace brindlex

#endif  // BRINDLEX_APP_CHECK_HINTS_H_
