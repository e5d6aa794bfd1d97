#include "report/report_check.h"

#include <optional>
#include <utility>

#include "report/report_file.h"
#include "runtime/channels.h"
#include "runtime/device_name.h"
#include "runtime/file_name.h"
#include "runtime/run_time_error.h"

namespace brindlex {

ReportCheck CheckReport(RunContext& run, std::string_view report_file) {
  using platform::Condition;
  ReportCheck check;
  if (report_file.empty()) Raise(ErrorCode::kBadFileNameOrNumber);
  if (const auto device = ParseDeviceName(report_file)) {
    if (run.channels.Find(kReportChannel) != nullptr) Raise(ErrorCode::kFileAlreadyOpen);
    SerialSettingsOf(*device);
    if (device->device == Device::kKybd) Raise(ErrorCode::kBadFileMode);
    if (device->device == Device::kPipe) Raise(ErrorCode::kDeviceUnavailable);
    check.kind = ReportCheck::Kind::kDevice;
    check.dos_path = DeviceChannelPath(device->device);
    check.host_path = DeviceHostPath(device->device).value_or(std::string());
    return check;
  }

  const ResolvedName resolved = ResolveNameForOpen(run, report_file);
  if (run.channels.Find(kReportChannel) != nullptr) Raise(ErrorCode::kFileAlreadyOpen);
  const HostFile host = LocateHostFile(run, resolved);
  if (run.channels.FindSameFile(resolved.dos_path, host.identity) != nullptr) {
    Raise(ErrorCode::kFileAlreadyOpen);
  }
  check.dos_path = resolved.dos_path;
  if (host.reserved_device) {
    check.kind = ReportCheck::Kind::kDevice;
    check.host_path = host.path;
    return check;
  }
  check.host_path = host.path;
  Condition probed = run.os.ProbeWriting(host.path);
  if (probed == Condition::kFileNotFound) {
    check.kind = ReportCheck::Kind::kNewFile;
    check.host_path = HostPathForCreate(run.os, resolved);
    probed = run.os.ProbeWriting(check.host_path);
    if (probed == Condition::kFileNotFound) return check;
  } else {
    check.kind = ReportCheck::Kind::kExistingFile;
  }
  switch (probed) {
    case Condition::kOk: return check;
    case Condition::kPathNotFound: Raise(ErrorCode::kPathNotFound);
    case Condition::kLockConflict:
    case Condition::kWriteProtected: Raise(ErrorCode::kPermissionDenied);
    case Condition::kAccessDenied:
    case Condition::kIsDirectory: Raise(ErrorCode::kPathFileAccessError);
    default: Raise(ErrorCode::kTooManyFiles);
  }
}

}  // namespace brindlex
