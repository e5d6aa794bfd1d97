#include "report/report_file.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "report/channel_writer.h"
#include "report/output_completion.h"
#include "runtime/channels.h"
#include "runtime/device_name.h"
#include "runtime/file_name.h"
#include "runtime/run_time_error.h"

namespace brindlex {
namespace {

using platform::Condition;

constexpr std::size_t kRuleLength = 60;
constexpr std::int16_t kEntryColumn = 15;

// The error of a refused open for writing or creation. A full directory
// and every refusal not named here is "too many files"; a read-only file
// system is a write-protected disk.
[[noreturn]] void RaiseOpenFailure(Condition condition, CallSite site = CallSite()) {
  switch (condition) {
    case Condition::kPathNotFound: Raise(ErrorCode::kPathNotFound, site);
    case Condition::kLockConflict:
    case Condition::kWriteProtected: Raise(ErrorCode::kPermissionDenied, site);
    case Condition::kAccessDenied:
    case Condition::kIsDirectory: Raise(ErrorCode::kPathFileAccessError, site);
    default: Raise(ErrorCode::kTooManyFiles, site);
  }
}

// Makes the record of channel 2 once its file is open (raw transfer and the
// buffer as for every channel), with an empty buffer, column 0, the cut
// pending on a disk file and the output completed at the close.
FileChannel& AddReportChannel(RunContext& run, platform::OpenedFile file, std::string path,
                              bool console_writer) {
  if (console_writer) file.character_device = true;
  FileChannel& channel =
      AddChannel(run, kReportChannel, ChannelMode::kOutput, file, std::move(path));
  if (console_writer) channel.identity.reset();  // SCRN: is no host file
  channel.console_writer = console_writer;
  channel.cut_pending = !channel.character_device;
  RunContext* context = &run;
  channel.complete = [context](FileChannel& open) { CompleteOutput(*context, open); };
  return channel;
}

// The device names with a colon. KYBD: takes no output (54) and PIPE: is not
// available (68); the others are opened for writing as character devices.
FileChannel& OpenReportDevice(RunContext& run, const DeviceName& name) {
  if (run.channels.Find(kReportChannel) != nullptr) Raise(ErrorCode::kFileAlreadyOpen);
  const platform::SerialSettings serial = SerialSettingsOf(name);
  platform::OpenedFile file;
  bool console_writer = false;
  switch (name.device) {
    case Device::kKybd: Raise(ErrorCode::kBadFileMode);
    case Device::kPipe: Raise(ErrorCode::kDeviceUnavailable);
    case Device::kScrn:
      if (run.console == nullptr) Raise(ErrorCode::kDeviceUnavailable);
      console_writer = true;
      break;
    case Device::kCons:
      if (run.os.OpenStandardStream(platform::StandardStream::kOutput, &file) != Condition::kOk) {
        Raise(ErrorCode::kDeviceUnavailable);
      }
      file.character_device = true;
      break;
    default:
      if (run.os.OpenForWriting(
              run.os.DevicePath(*HostDeviceOf(name.device), platform::Access::kWrite), &file) !=
          Condition::kOk) {
        Raise(ErrorCode::kDeviceUnavailable);
      }
      file.character_device = true;
      break;
  }
  FileChannel& channel =
      AddReportChannel(run, file, DeviceChannelPath(name.device), console_writer);
  if (IsSerialPort(name.device)) {
    ConfigureSerialPort(run, channel, serial);
  }
  return channel;
}

}  // namespace

FileChannel& OpenReport(RunContext& run, std::string_view report_file) {
  if (report_file.empty()) Raise(ErrorCode::kBadFileNameOrNumber);
  if (const auto device = ParseDeviceName(report_file)) return OpenReportDevice(run, *device);

  ResolvedName resolved = ResolveNameForOpen(run, report_file);
  if (run.channels.Find(kReportChannel) != nullptr) Raise(ErrorCode::kFileAlreadyOpen);

  // The same file open on another channel is found before anything is
  // created or opened: by its full path, or by the host file a link names.
  const HostFile host = LocateHostFile(run, resolved, platform::Access::kWrite);
  if (run.channels.FindSameFile(resolved.dos_path, host.identity) != nullptr) {
    Raise(ErrorCode::kFileAlreadyOpen);
  }

  platform::OpenedFile file;
  if (host.reserved_device) {
    // A reserved name never creates a file of that name.
    if (run.os.OpenForWriting(host.path, &file) != Condition::kOk) {
      Raise(ErrorCode::kDeviceUnavailable);
    }
    file.character_device = true;
    return AddReportChannel(run, file, std::move(resolved.dos_path), false);
  }

  Condition opened = run.os.OpenForWriting(host.path, &file);
  if (opened == Condition::kFileNotFound) {
    const std::string create_path = HostPathForCreate(run.os, resolved);
    if (const Condition created = run.os.CreateFile(create_path); created != Condition::kOk) {
      RaiseOpenFailure(created);
    }
    opened = run.os.OpenForWriting(create_path, &file);
  }
  if (opened != Condition::kOk) RaiseOpenFailure(opened);
  return AddReportChannel(run, file, std::move(resolved.dos_path), false);
}

void WriteReport(RunContext& run, FileChannel& channel, std::string_view title,
                 const RecentCallers& callers) {
  const std::string rule(kRuleLength, '\xC4');
  // The centring indent is the largest integer not above (45 - L) / 2: the
  // half of an odd difference goes toward the smaller number.
  const long difference = 45 - static_cast<long>(title.size());
  const long indent = (difference - (difference < 0 ? 1 : 0)) / 2;
  const int count = std::clamp<int>(callers.Count, 0, kMaxSlots);

  PutText(run, channel, rule);
  EndLine(run, channel);
  TabTo(
      run, channel,
      static_cast<std::int16_t>(std::max<long>(indent, std::numeric_limits<std::int16_t>::min())));
  PutText(run, channel, title);
  PutText(run, channel, " - last");
  PutInteger(run, channel, static_cast<std::int16_t>(count));
  PutText(run, channel, "callers");
  EndLine(run, channel);
  PutText(run, channel, rule);
  EndLine(run, channel);
  for (int slot = count; slot >= 1; --slot) {
    TabTo(run, channel, kEntryColumn);
    PutText(run, channel, callers.Slot(slot).view());
    EndLine(run, channel);
  }
  PutText(run, channel, rule);
  EndLine(run, channel);
}

}  // namespace brindlex
