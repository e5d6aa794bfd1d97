// SPDX-License-Identifier: MIT
#include "runtime/channels.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "runtime/byte_source.h"
#include "runtime/channel_release.h"
#include "runtime/channel_writer.h"
#include "runtime/condition_errors.h"
#include "runtime/device_name.h"
#include "runtime/file_name.h"

namespace brindlex {
namespace {

using platform::Condition;

// How a device name is reached in one direction: the device switch.
enum class DeviceRoute {
  kStandardInput,   // KYBD: for reading
  kStandardOutput,  // CONS: for writing
  kHostDevice,      // COM1:, COM2:, and LPT1: to LPT3: for writing
  kConsoleWriter,   // SCRN: for writing, through the console writer
  kBadMode,         // a direction the device does not take: 54
  kUnavailable,     // PIPE: 68
};

DeviceRoute RouteOf(Device device, ChannelMode mode) {
  const bool input = mode == ChannelMode::kInput;
  switch (device) {
    case Device::kKybd: return input ? DeviceRoute::kStandardInput : DeviceRoute::kBadMode;
    case Device::kScrn: return input ? DeviceRoute::kBadMode : DeviceRoute::kConsoleWriter;
    case Device::kCons: return input ? DeviceRoute::kBadMode : DeviceRoute::kStandardOutput;
    case Device::kCom1:
    case Device::kCom2: return DeviceRoute::kHostDevice;
    case Device::kLpt1:
    case Device::kLpt2:
    case Device::kLpt3: return input ? DeviceRoute::kBadMode : DeviceRoute::kHostDevice;
    case Device::kPipe: return DeviceRoute::kUnavailable;
  }
  return DeviceRoute::kUnavailable;
}

// The serial line settings of COM1: or COM2: (none for other devices): 64
// for settings that name no line settings.
platform::SerialSettings SerialSettingsOf(const DeviceName& name, CallSite site) {
  if (!IsSerialPort(name.device)) return {};
  const std::optional<platform::SerialSettings> serial = ParseSerialSettings(name.settings);
  if (!serial) Raise(ErrorCode::kBadFileName, site);
  return *serial;
}

bool HasWildcard(std::string_view component) {
  return component.find_first_of("*?") != std::string_view::npos;
}

platform::Access AccessOf(ChannelMode mode) {
  return mode == ChannelMode::kInput ? platform::Access::kRead : platform::Access::kWrite;
}

HostFile LocateHostFile(RunContext& run, const ResolvedName& name, ChannelMode mode,
                        CallSite site) {
  HostFile host;
  if (const std::optional<platform::HostDevice> device = ReservedDevice(name)) {
    host.path = run.os.DevicePath(*device, AccessOf(mode));
    host.reserved_device = true;
  } else {
    const RefusedCall open =
        mode == ChannelMode::kInput ? RefusedCall::kOpenForReading : RefusedCall::kOpenForWriting;
    host.path = HostPathForOpen(run.os, name, open, site);
  }
  if (platform::FileIdentity id; run.os.Identify(host.path, &id) == Condition::kOk) {
    host.identity = id;
  }
  return host;
}

Condition OpenHostPath(RunContext& run, ChannelMode mode, const std::string& path,
                       platform::OpenedFile* file) {
  return mode == ChannelMode::kInput ? run.os.OpenForReading(path, file)
                                     : run.os.OpenForWriting(path, file);
}

// Opens the device of a checked device name.
platform::OpenedFile OpenDevice(RunContext& run, const DeviceName& name, ChannelMode mode,
                                bool* console_writer, CallSite site) {
  platform::OpenedFile file;
  Condition opened = Condition::kOk;
  switch (RouteOf(name.device, mode)) {
    case DeviceRoute::kStandardInput:
      opened = run.os.OpenStandardStream(platform::StandardStream::kInput, &file);
      break;
    case DeviceRoute::kStandardOutput:
      opened = run.os.OpenStandardStream(platform::StandardStream::kOutput, &file);
      break;
    case DeviceRoute::kHostDevice:
      opened = OpenHostPath(run, mode,
                            run.os.DevicePath(*HostDeviceOf(name.device), AccessOf(mode)), &file);
      break;
    case DeviceRoute::kConsoleWriter:
      if (run.console == nullptr) opened = Condition::kDeviceUnavailable;
      *console_writer = true;
      break;
    case DeviceRoute::kBadMode: Raise(ErrorCode::kBadFileMode, site);
    case DeviceRoute::kUnavailable: Raise(ErrorCode::kDeviceUnavailable, site);
  }
  if (opened != Condition::kOk) RaiseRefusal(RefusedCall::kOpenDevice, opened, true, site);
  file.character_device = true;
  return file;
}

// Opens the file of a checked file name; for writing, a missing file is
// created first when the request asks for it.
platform::OpenedFile OpenFile(RunContext& run, const OpenTarget& target, const OpenRequest& request,
                              CallSite site) {
  platform::OpenedFile file;
  if (target.host.reserved_device) {
    // A reserved name never creates a file of that name.
    const Condition opened = OpenHostPath(run, request.mode, target.host.path, &file);
    if (opened != Condition::kOk) RaiseRefusal(RefusedCall::kOpenDevice, opened, true, site);
    file.character_device = true;
    return file;
  }
  if (request.mode == ChannelMode::kInput) {
    const Condition opened = run.os.OpenForReading(target.host.path, &file);
    if (opened != Condition::kOk) {
      RaiseRefusal(RefusedCall::kOpenForReading, opened, false, site);
    }
    return file;
  }
  Condition opened = run.os.OpenForWriting(target.host.path, &file);
  if (opened == Condition::kFileNotFound && request.create_missing) {
    const std::string create_path = HostPathForCreate(run.os, target.resolved, site);
    if (const Condition created = run.os.CreateFile(create_path); created != Condition::kOk) {
      RaiseRefusal(RefusedCall::kCreate, created, false, site);
    }
    opened = run.os.OpenForWriting(create_path, &file);
  }
  if (opened != Condition::kOk) RaiseRefusal(RefusedCall::kOpenForWriting, opened, false, site);
  return file;
}

// Makes the record of a channel whose file or device was just opened: raw
// transfer on a character device (57 when refused), its buffer (512 bytes,
// 1 on a character device) from text memory (7 when it does not fit). When
// either fails the handle is closed again, so a failed open leaves nothing.
FileChannel& AddChannel(RunContext& run, const OpenRequest& request,
                        const platform::OpenedFile& file, std::string path, CallSite site) {
  if (file.character_device && file.handle != platform::kNoHandle) {
    if (const Condition raw = run.os.SetRawMode(file.handle); raw != Condition::kOk) {
      run.os.Close(file.handle);
      RaiseRefusal(RefusedCall::kRawMode, raw, true, site);
    }
  }
  const std::size_t size = file.character_device ? kDeviceBufferSize : kDiskBufferSize;
  try {
    run.memory.AcquireBuffer(size, site);
  } catch (const RunTimeError&) {
    if (file.handle != platform::kNoHandle) run.os.Close(file.handle);
    throw;
  }
  auto channel = std::make_unique<FileChannel>();
  channel->number = request.number;
  channel->mode = request.mode;
  channel->handle = file.handle;
  channel->path = std::move(path);
  channel->identity = file.identity;
  channel->character_device = file.character_device;
  channel->os = &run.os;
  channel->buffer.resize(size);
  if (request.mode == ChannelMode::kInput) channel->watch = run.read_watch;
  FileChannel& added = run.channels.Insert(std::move(channel));
  if (added.watch != nullptr) added.watch->Opened(added);
  return added;
}

}  // namespace

OpenTarget CheckOpen(RunContext& run, std::string_view name, const OpenRequest& request,
                     CallSite site) {
  if (request.number < kFirstChannel || request.number > kLastChannel || name.empty()) {
    Raise(ErrorCode::kBadFileNameOrNumber, site);
  }
  OpenTarget target;
  if ((target.device = ParseDeviceName(name))) {
    if (run.channels.Find(request.number) != nullptr) Raise(ErrorCode::kFileAlreadyOpen, site);
    target.serial = SerialSettingsOf(*target.device, site);
    const DeviceRoute route = RouteOf(target.device->device, request.mode);
    if (route == DeviceRoute::kBadMode) Raise(ErrorCode::kBadFileMode, site);
    if (route == DeviceRoute::kUnavailable) Raise(ErrorCode::kDeviceUnavailable, site);
    return target;
  }

  target.resolved = ResolveFileName(run.os, name, site);
  if (!target.resolved.components.empty() && HasWildcard(target.resolved.components.back().dos)) {
    Raise(ErrorCode::kBadFileName, site);
  }
  if (run.channels.Find(request.number) != nullptr) Raise(ErrorCode::kFileAlreadyOpen, site);
  // The same file open on another channel is found before anything is
  // created or opened: by its full path, or by the host file a link names.
  target.host = LocateHostFile(run, target.resolved, request.mode, site);
  const std::optional<ChannelMode> conflicting =
      request.mode == ChannelMode::kInput ? std::optional(ChannelMode::kOutput) : std::nullopt;
  if (run.channels.FindSameFile(target.resolved.dos_path, target.host.identity, conflicting) !=
      nullptr) {
    Raise(ErrorCode::kFileAlreadyOpen, site);
  }
  return target;
}

FileChannel& OpenChannel(RunContext& run, std::string_view name, const OpenRequest& request,
                         CallSite site) {
  return OpenChannel(run, name, request, TargetCheck(), site);
}

FileChannel& OpenChannel(RunContext& run, std::string_view name, const OpenRequest& request,
                         const TargetCheck& before_open, CallSite site) {
  OpenTarget target = CheckOpen(run, name, request, site);
  if (before_open) before_open(target);
  if (!target.device) {
    const platform::OpenedFile file = OpenFile(run, target, request, site);
    return AddChannel(run, request, file, std::move(target.resolved.dos_path), site);
  }

  const DeviceName& device = *target.device;
  bool console_writer = false;
  const platform::OpenedFile file = OpenDevice(run, device, request.mode, &console_writer, site);
  FileChannel& channel = AddChannel(run, request, file, DeviceChannelPath(device.device), site);
  channel.console_writer = console_writer;
  if (console_writer) channel.identity.reset();  // SCRN: is no host file
  if (IsSerialPort(device.device)) {
    const Condition configured = run.os.ConfigureSerialLine(channel.handle, target.serial);
    if (configured != Condition::kOk) {
      ReleaseChannel(run, channel.number);
      RaiseRefusal(RefusedCall::kSerialLine, configured, true, site);
    }
  }
  return channel;
}

FileChannel& OpenHeldOutput(RunContext& run, const HeldOutput& output, CallSite site) {
  const std::size_t size = output.character_device ? kDeviceBufferSize : kDiskBufferSize;
  run.memory.AcquireBuffer(size, site);
  auto channel = std::make_unique<FileChannel>();
  channel->number = output.number;
  channel->mode = ChannelMode::kOutput;
  channel->path = output.path;
  channel->character_device = output.character_device;
  channel->os = &run.os;
  channel->buffer.resize(size);
  channel->cut_pending = !output.character_device;
  channel->held_output = output.into;
  return run.channels.Insert(std::move(channel));
}

FileChannel& OpenForInput(RunContext& run, std::string_view name, int number, CallSite site) {
  return OpenChannel(run, name, OpenRequest{number, ChannelMode::kInput, false}, site);
}

void CloseChannel(RunContext& run, int number, CallSite site) {
  FileChannel* channel = run.channels.Find(number);
  if (channel == nullptr) return;
  if (channel->mode == ChannelMode::kOutput) {
    // What the buffer still holds (and a pending cut) is written first,
    // raising at the site of the close; no line end is added. A channel is
    // never left half closed: when that raises, the file is still released
    // before the error goes on.
    struct ReleaseOnError {
      RunContext& run;
      int number;
      bool done = false;
      ~ReleaseOnError() {
        if (!done) ReleaseChannel(run, number);
      }
    } guard{run, number};
    CompleteOutput(run, *channel, site);
    guard.done = true;
  }
  const bool character_device = channel->character_device;
  Condition closed = Condition::kOk;
  if (channel->handle != platform::kNoHandle) closed = run.os.Close(channel->handle);
  run.memory.Release(channel->buffer.size());
  run.channels.Remove(number);
  if (closed != Condition::kOk) RaiseRefusal(RefusedCall::kClose, closed, character_device, site);
}

void CloseAllChannels(RunContext& run, CallSite site) {
  for (const int number : run.channels.OpenNumbers()) CloseChannel(run, number, site);
}

void CloseAllChannelsReporting(RunContext& run,
                               const std::function<void(const RunTimeError&)>& on_error,
                               CallSite site) {
  for (const int number : run.channels.OpenNumbers()) {
    try {
      CloseChannel(run, number, site);
    } catch (const RunTimeError& error) {
      on_error(error);
    }
  }
}

}  // namespace brindlex
