// SPDX-License-Identifier: MIT
// The report file: opening it on channel 2 and writing it.
#ifndef BRINDLEX_REPORT_REPORT_FILE_H_
#define BRINDLEX_REPORT_REPORT_FILE_H_

#include <cstddef>
#include <functional>
#include <string_view>

#include "platform/platform.h"

#include "runtime/call_site.h"
#include "runtime/channels.h"
#include "runtime/file_channel.h"
#include "runtime/recent_callers.h"
#include "runtime/run_context.h"

namespace brindlex {

inline constexpr int kReportChannel = 2;

// The report's rule line: 60 box-drawing bytes (0xC4), then CR LF.
inline constexpr std::size_t kRuleLength = 60;

// Whether a line, without its line end, is the rule.
bool IsRuleLine(std::string_view line);

// Whether the bytes begin with the report's first line, the rule and its
// CR LF, as every report written here does.
bool BeginsWithRuleLine(std::string_view bytes);

// What a run looks at around the report's open, raising to refuse it: the
// target before anything is opened or created (OpenChannel's before_open),
// then the identity of the disk file the open reached, before it is locked,
// cut or written.
struct ReportChecks {
  TargetCheck before_open;
  std::function<void(const platform::FileIdentity& opened)> after_open;
};

// Opens (or creates) the report file for writing on channel 2 without
// changing it; its content is cut at the first write or at the close, where
// the buffered bytes are written. Raises the errors of OpenChannel, with the
// checks' looks at what it opens. A disk file then holds the platform's write
// lock until its close, so that another run's open meets it (70, as the
// open's own refusal); a refused look or lock leaves the file as it was.
FileChannel& OpenReport(RunContext& run, std::string_view report_file, CallSite site = CallSite(),
                        const ReportChecks& checks = ReportChecks());

// Writes the whole report through the channel and leaves it open.
void WriteReport(RunContext& run, FileChannel& channel, std::string_view title,
                 const RecentCallers& callers);

}  // namespace brindlex

#endif  // BRINDLEX_REPORT_REPORT_FILE_H_
