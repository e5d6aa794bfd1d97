// SPDX-License-Identifier: MIT
#include "report/report_check.h"

#include "report/report_file.h"
#include "runtime/channels.h"
#include "runtime/condition_errors.h"
#include "runtime/device_name.h"
#include "runtime/file_name.h"

namespace brindlex {

ReportCheck CheckReport(RunContext& run, std::string_view report_file, CallSite site,
                        const TargetCheck& before_check) {
  using platform::Condition;
  const OpenTarget target =
      CheckOpen(run, report_file, OpenRequest{kReportChannel, ChannelMode::kOutput, true}, site);
  // Runs for devices as well as files, and before any probe of the host.
  if (before_check) before_check(target);
  ReportCheck check;
  if (target.device) {
    check.kind = ReportCheck::Kind::kDevice;
    check.dos_path = DeviceChannelPath(target.device->device);
    return check;
  }
  check.dos_path = target.resolved.dos_path;
  check.host_path = target.host.path;
  // A reserved name without a colon, such as nul.txt, resolves like a path but leads to a device,
  // so there is no file to probe.
  if (target.host.reserved_device) {
    check.kind = ReportCheck::Kind::kDevice;
    return check;
  }
  check.kind = ReportCheck::Kind::kExistingFile;
  Condition probed = run.os.ProbeWriting(check.host_path);
  // Records which call the open would have been refused at, since RaiseRefusal takes both the call
  // and its condition.
  RefusedCall call = RefusedCall::kOpenForWriting;
  if (probed == Condition::kFileNotFound) {
    check.kind = ReportCheck::Kind::kNewFile;
    // The path for a new file is worked out separately: NewOne.txt is created in the spelling it
    // was given.
    check.host_path = HostPathForCreate(run.os, target.resolved, site);
    probed = run.os.ProbeWriting(check.host_path);
    // Here a missing file is the good outcome: nothing refused its creation.
    if (probed == Condition::kFileNotFound) return check;
    call = RefusedCall::kCreate;
  }
  if (probed != Condition::kOk) RaiseRefusal(call, probed, false, site);
  return check;
}

}  // namespace brindlex
