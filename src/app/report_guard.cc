// SPDX-License-Identifier: MIT
#include "app/report_guard.h"

#include "app/line_replay.h"
#include "report/report_file.h"

namespace brindlex {

bool HoldsMarkerLine(std::string_view bytes) {
  LineReplay replay;
  // Without a 0x1A, find returns npos and substr keeps all the bytes.
  replay.Feed(bytes.substr(0, bytes.find('\x1A')));
  replay.EndOfData();
  // A marker line that ends the data has no detail line yet, so awaiting_detail has to count as
  // well.
  return replay.records() > 0 || replay.awaiting_detail();
}

ReportGuard GuardOf(RunContext& run, const OpenTarget& target,
                    const std::optional<platform::FileIdentity>& settings_file) {
  if (target.device || target.host.reserved_device || !target.host.identity) {
    return ReportGuard::kReport;
  }
  platform::FileStart start;
  if (run.os.ReadFileStart(target.host.path, kGuardBytes, &start) != platform::Condition::kOk ||
      !start.regular) {
    return ReportGuard::kReport;
  }
  // A default identity matches nothing, so it cannot make a target pass for brindlex.dat.
  if (settings_file && *settings_file != platform::FileIdentity{} &&
      *settings_file == *target.host.identity) {
    return ReportGuard::kConfigurationFile;
  }
  // The rule line exempts a report whose title begins with the marker.
  if (!BeginsWithRuleLine(start.bytes) && HoldsMarkerLine(start.bytes)) {
    return ReportGuard::kCallerLog;
  }
  return ReportGuard::kReport;
}

}  // namespace brindlex
