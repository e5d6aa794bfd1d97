#include "runtime/channels.h"

#include <memory>
#include <optional>
#include <string>

#include "runtime/device_name.h"
#include "runtime/file_name.h"

namespace brindlex {
namespace {

using platform::Access;
using platform::Condition;

// The error of a refused open for reading.
[[noreturn]] void RaiseOpenForInputFailure(Condition condition, CallSite site = CallSite()) {
  switch (condition) {
    case Condition::kPathNotFound: Raise(ErrorCode::kPathNotFound, site);
    case Condition::kTooManyFiles: Raise(ErrorCode::kTooManyFiles, site);
    case Condition::kLockConflict: Raise(ErrorCode::kPermissionDenied, site);
    case Condition::kAccessDenied:
    case Condition::kIsDirectory: Raise(ErrorCode::kPathFileAccessError, site);
    case Condition::kDeviceUnavailable: Raise(ErrorCode::kDeviceUnavailable, site);
    default: Raise(ErrorCode::kFileNotFound, site);
  }
}

bool HasWildcard(std::string_view component) {
  return component.find_first_of("*?") != std::string_view::npos;
}

FileChannel& OpenInputDevice(RunContext& run, const DeviceName& name, int number) {
  if (run.channels.Find(number) != nullptr) Raise(ErrorCode::kFileAlreadyOpen);
  const platform::SerialSettings serial = SerialSettingsOf(name);
  platform::OpenedFile file;
  switch (name.device) {
    case Device::kKybd:
      if (run.os.OpenStandardStream(platform::StandardStream::kInput, &file) != Condition::kOk) {
        Raise(ErrorCode::kDeviceUnavailable);
      }
      break;
    case Device::kCom1:
    case Device::kCom2:
      if (run.os.OpenForReading(run.os.DevicePath(*HostDeviceOf(name.device), Access::kRead),
                                &file) != Condition::kOk) {
        Raise(ErrorCode::kDeviceUnavailable);
      }
      file.character_device = true;
      break;
    case Device::kPipe: Raise(ErrorCode::kDeviceUnavailable);
    default: Raise(ErrorCode::kBadFileMode);
  }
  FileChannel& channel =
      AddChannel(run, number, ChannelMode::kInput, file, DeviceChannelPath(name.device));
  if (IsSerialPort(name.device)) {
    ConfigureSerialPort(run, channel, serial);
  }
  return channel;
}

}  // namespace

FileChannel& AddChannel(RunContext& run, int number, ChannelMode mode,
                        const platform::OpenedFile& file, std::string path) {
  if (file.character_device && file.handle != platform::kNoHandle &&
      run.os.SetRawMode(file.handle) != Condition::kOk) {
    run.os.Close(file.handle);
    Raise(ErrorCode::kDeviceIoError);
  }
  const std::size_t size = file.character_device ? kDeviceBufferSize : kDiskBufferSize;
  try {
    run.memory.AcquireBuffer(size);
  } catch (const RunTimeError&) {
    if (file.handle != platform::kNoHandle) run.os.Close(file.handle);
    throw;
  }
  auto channel = std::make_unique<FileChannel>();
  channel->number = number;
  channel->mode = mode;
  channel->handle = file.handle;
  channel->path = std::move(path);
  channel->identity = file.identity;
  channel->character_device = file.character_device;
  channel->os = &run.os;
  channel->buffer.resize(size);
  return run.channels.Insert(std::move(channel));
}

platform::SerialSettings SerialSettingsOf(const DeviceName& name) {
  if (!IsSerialPort(name.device)) return {};
  const std::optional<platform::SerialSettings> serial = ParseSerialSettings(name.settings);
  if (!serial) Raise(ErrorCode::kBadFileName);
  return *serial;
}

void ConfigureSerialPort(RunContext& run, FileChannel& channel,
                         const platform::SerialSettings& settings) {
  if (run.os.ConfigureSerialLine(channel.handle, settings) != Condition::kOk) {
    ReleaseChannel(run, channel.number);
    Raise(ErrorCode::kDeviceIoError);
  }
}

ResolvedName ResolveNameForOpen(RunContext& run, std::string_view name) {
  ResolvedName resolved = ResolveFileName(run.os, name);
  if (!resolved.components.empty() && HasWildcard(resolved.components.back().dos)) {
    Raise(ErrorCode::kBadFileName);
  }
  return resolved;
}

HostFile LocateHostFile(RunContext& run, const ResolvedName& name, platform::Access access) {
  HostFile host;
  if (const std::optional<platform::HostDevice> device = ReservedDevice(name)) {
    host.path = run.os.DevicePath(*device, access);
    host.reserved_device = true;
  } else {
    host.path = HostPathForOpen(run.os, name);
  }
  if (platform::FileIdentity id; run.os.Identify(host.path, &id) == Condition::kOk) {
    host.identity = id;
  }
  return host;
}

FileChannel& OpenForInput(RunContext& run, std::string_view name, int number) {
  if (number < kFirstChannel || number > kLastChannel) Raise(ErrorCode::kBadFileNameOrNumber);
  if (name.empty()) Raise(ErrorCode::kBadFileNameOrNumber);
  if (const auto device = ParseDeviceName(name)) return OpenInputDevice(run, *device, number);

  ResolvedName resolved = ResolveNameForOpen(run, name);
  if (run.channels.Find(number) != nullptr) Raise(ErrorCode::kFileAlreadyOpen);
  const HostFile host = LocateHostFile(run, resolved, Access::kRead);
  if (run.channels.FindSameFile(resolved.dos_path, host.identity, ChannelMode::kOutput) !=
      nullptr) {
    Raise(ErrorCode::kFileAlreadyOpen);
  }

  platform::OpenedFile file;
  const Condition condition = run.os.OpenForReading(host.path, &file);
  if (condition != Condition::kOk) {
    if (host.reserved_device) Raise(ErrorCode::kDeviceUnavailable);
    RaiseOpenForInputFailure(condition);
  }
  if (host.reserved_device) file.character_device = true;
  return AddChannel(run, number, ChannelMode::kInput, file, std::move(resolved.dos_path));
}

void ReleaseChannel(RunContext& run, int number) {
  FileChannel* channel = run.channels.Find(number);
  if (channel == nullptr) return;
  if (channel->handle != platform::kNoHandle) run.os.Close(channel->handle);
  run.memory.Release(channel->buffer.size());
  run.channels.Remove(number);
}

void CloseChannel(RunContext& run, int number) {
  FileChannel* channel = run.channels.Find(number);
  if (channel == nullptr) return;
  if (channel->complete) {
    // A channel is never left half closed: when completing its output
    // raises, the file is still released before the error goes on.
    struct ReleaseOnError {
      RunContext& run;
      int number;
      bool done = false;
      ~ReleaseOnError() {
        if (!done) ReleaseChannel(run, number);
      }
    } guard{run, number};
    channel->complete(*channel);
    guard.done = true;
  }
  const bool character_device = channel->character_device;
  Condition closed = Condition::kOk;
  if (channel->handle != platform::kNoHandle) closed = run.os.Close(channel->handle);
  run.memory.Release(channel->buffer.size());
  run.channels.Remove(number);
  if (closed != Condition::kOk) RaiseReadFailure(closed, character_device);
}

void CloseAllChannels(RunContext& run) {
  for (const int number : run.channels.OpenNumbers()) CloseChannel(run, number);
}

void CloseAllChannelsReporting(RunContext& run,
                               const std::function<void(const RunTimeError&)>& on_error) {
  for (const int number : run.channels.OpenNumbers()) {
    try {
      CloseChannel(run, number);
    } catch (const RunTimeError& error) {
      on_error(error);
    }
  }
}

}  // namespace brindlex
