// SPDX-License-Identifier: MIT
#include "app/report_guard.h"

#include <algorithm>

#include "log/line_rules.h"
#include "report/report_file.h"

namespace brindlex {
namespace {

bool Known(const std::optional<platform::FileIdentity>& identity) {
  return identity && *identity != platform::FileIdentity{};
}

}  // namespace

bool HoldsMarkerLine(std::string_view bytes) {
  // Each piece between line ends is read as a line of the log alone (its
  // NULs dropped as the log's reader drops them). A line of the log begins
  // where a piece begins, so every marker line the log's reader would find
  // is found, and those after an LF as well.
  std::string_view data = bytes.substr(0, bytes.find('\x1A'));
  while (!data.empty()) {
    const std::size_t end = std::min(data.find_first_of("\r\n"), data.size());
    LineRules rules;
    for (const char byte : data.substr(0, end)) rules.Take(byte);
    rules.EndOfData();
    if (rules.line() == LineRules::Line::kMarkerLine) return true;
    data.remove_prefix(std::min(end + 1, data.size()));
  }
  return false;
}

bool StillWhatTheGuardPassed(const platform::FileIdentity& opened,
                             const std::optional<platform::FileIdentity>& looked,
                             const std::optional<platform::FileIdentity>& caller_log,
                             const std::optional<platform::FileIdentity>& settings_file) {
  if (opened == platform::FileIdentity{}) return true;
  if (Known(looked) && *looked != opened) return false;
  return !(Known(caller_log) && *caller_log == opened) &&
         !(Known(settings_file) && *settings_file == opened);
}

ReportGuard GuardOf(RunContext& run, const OpenTarget& target,
                    const std::optional<platform::FileIdentity>& settings_file,
                    std::optional<platform::FileIdentity>* looked) {
  if (target.device || target.host.reserved_device || !target.host.identity) {
    return ReportGuard::kReport;
  }
  platform::FileStart start;
  if (run.os.ReadFileStart(target.host.path, kGuardBytes, &start) != platform::Condition::kOk) {
    return ReportGuard::kReport;
  }
  if (start.block_device) return ReportGuard::kBlockDevice;
  if (!start.regular) return ReportGuard::kReport;
  if (looked != nullptr) *looked = start.identity;
  if (Known(settings_file) && *settings_file == *target.host.identity) {
    return ReportGuard::kConfigurationFile;
  }
  if (!BeginsWithRuleLine(start.bytes) && HoldsMarkerLine(start.bytes)) {
    return ReportGuard::kCallerLog;
  }
  return ReportGuard::kReport;
}

}  // namespace brindlex
