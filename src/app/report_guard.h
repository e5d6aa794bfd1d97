// SPDX-License-Identifier: MIT
// The report's guard: a run never writes its report over a file that is not
// a report, such as the caller log or brindlex.dat named in its place.
#ifndef BRINDLEX_APP_REPORT_GUARD_H_
#define BRINDLEX_APP_REPORT_GUARD_H_

#include <cstddef>
#include <optional>
#include <string_view>

#include "platform/platform.h"
#include "runtime/channels.h"
#include "runtime/run_context.h"

namespace brindlex {

enum class ReportGuard {
  kReport,             // may be written: a new file, a device, any other file
  kConfigurationFile,  // brindlex.dat itself
  kCallerLog,          // a file that holds caller records and is no report
  kBlockDevice,        // a disk or a partition: a run never writes over one
};

// How much of an existing file is looked at.
inline constexpr std::size_t kGuardBytes = 65536;

// Whether a line of the bytes, up to the data's end at a 0x1A, is a marker
// line as the caller log's reader takes one; lines end at a CR, an LF or a
// CR LF here, so that a log with other line ends is caught too.
bool HoldsMarkerLine(std::string_view bytes);

// What the report's target is: kConfigurationFile for the host file of
// brindlex.dat (settings_file); kBlockDevice for a block device; kCallerLog
// for an existing regular file that does not begin with the report's rule
// line and whose first kGuardBytes bytes hold a marker line; kReport for
// anything else, a file that cannot be read included (its open then
// decides). Reads at most kGuardBytes, once, and only from a regular file;
// *looked is then the identity of the file read (else it is left empty), for
// the comparison with what the open reaches (StillWhatTheGuardPassed).
ReportGuard GuardOf(RunContext& run, const OpenTarget& target,
                    const std::optional<platform::FileIdentity>& settings_file,
                    std::optional<platform::FileIdentity>* looked = nullptr);

// Whether the report opened on a disk file is still what the guard passed:
// the file the guard read (when it read one), and neither the caller log nor
// brindlex.dat. A name swapped between the guard and the open fails it. An
// identity the system could not tell (all zero) proves nothing either way.
bool StillWhatTheGuardPassed(const platform::FileIdentity& opened,
                             const std::optional<platform::FileIdentity>& looked,
                             const std::optional<platform::FileIdentity>& caller_log,
                             const std::optional<platform::FileIdentity>& settings_file);

}  // namespace brindlex

#endif  // BRINDLEX_APP_REPORT_GUARD_H_
