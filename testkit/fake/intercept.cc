// SPDX-License-Identifier: MIT
#include "testkit/fake/intercept.h"

#include <algorithm>
#include <utility>

namespace brindlex::platform {

RecordedCall CallInterceptor::Named(Call call, std::string path) {
  RecordedCall named;
  named.call = call;
  named.path = std::move(path);
  return named;
}

RecordedCall CallInterceptor::OnHandle(Call call, Handle handle) const {
  const auto it = paths_.find(handle);
  RecordedCall on = Named(call, it == paths_.end() ? std::string() : it->second);
  on.handle = handle;
  return on;
}

Condition CallInterceptor::Done(RecordedCall& call, Condition result) {
  call.result = result;
  Seen(call);
  return result;
}

template <typename Forward>
Condition CallInterceptor::Made(RecordedCall call, Forward forward) {
  const std::optional<Refusal> refusal = Refuse(call);
  return Done(call, refusal ? refusal->condition : forward());
}

std::optional<std::string> CallInterceptor::Environment(std::string_view name) {
  RecordedCall call = Named(Call::kEnvironment, std::string(name));
  std::optional<std::string> value;
  if (!Refuse(call)) value = PlatformWrapper::Environment(name);
  Done(call, Condition::kOk);
  return value;
}

bool CallInterceptor::IsTerminal(StandardStream stream) {
  RecordedCall call = Named(Call::kIsTerminal);
  const bool terminal = !Refuse(call) && PlatformWrapper::IsTerminal(stream);
  Done(call, Condition::kOk);
  return terminal;
}

int CallInterceptor::TerminalColumns() {
  RecordedCall call = Named(Call::kTerminalColumns);
  const int columns = Refuse(call) ? 0 : PlatformWrapper::TerminalColumns();
  Done(call, Condition::kOk);
  return columns;
}

bool CallInterceptor::LocaleIsCp437() {
  RecordedCall call = Named(Call::kLocaleIsCp437);
  const bool cp437 = !Refuse(call) && PlatformWrapper::LocaleIsCp437();
  Done(call, Condition::kOk);
  return cp437;
}

bool CallInterceptor::WriteStandardOutput(std::string_view bytes) {
  RecordedCall call = Named(Call::kWriteStandardOutput);
  call.size = bytes.size();
  const bool written = !Refuse(call) && PlatformWrapper::WriteStandardOutput(bytes);
  call.done = written ? bytes.size() : 0;
  Done(call, Condition::kOk);
  return written;
}

bool CallInterceptor::WriteStandardError(std::string_view bytes) {
  RecordedCall call = Named(Call::kWriteStandardError);
  call.size = bytes.size();
  const bool written = !Refuse(call) && PlatformWrapper::WriteStandardError(bytes);
  call.done = written ? bytes.size() : 0;
  Done(call, Condition::kOk);
  return written;
}

HostConventions CallInterceptor::Conventions() {
  RecordedCall call = Named(Call::kConventions);
  Refuse(call);  // asked, so that it counts; never refused
  const HostConventions conventions = PlatformWrapper::Conventions();
  Done(call, Condition::kOk);
  return conventions;
}

std::optional<std::string> CallInterceptor::ShellPath(const std::string& host_path) {
  RecordedCall call = Named(Call::kShellPath, host_path);
  std::optional<std::string> shell;
  if (!Refuse(call)) shell = PlatformWrapper::ShellPath(host_path);
  Done(call, Condition::kOk);
  return shell;
}

void CallInterceptor::IgnoreBreak() {
  RecordedCall call = Named(Call::kIgnoreBreak);
  if (!Refuse(call)) PlatformWrapper::IgnoreBreak();
  Done(call, Condition::kOk);
}

void CallInterceptor::RestoreBreak() {
  RecordedCall call = Named(Call::kRestoreBreak);
  if (!Refuse(call)) PlatformWrapper::RestoreBreak();
  Done(call, Condition::kOk);
}

void CallInterceptor::WaitForKey() {
  RecordedCall call = Named(Call::kWaitForKey);
  if (!Refuse(call)) PlatformWrapper::WaitForKey();
  Done(call, Condition::kOk);
}

std::uint16_t CallInterceptor::BuildNumber() {
  RecordedCall call = Named(Call::kBuildNumber);
  Refuse(call);  // asked, so that it counts; never refused
  const std::uint16_t number = PlatformWrapper::BuildNumber();
  Done(call, Condition::kOk);
  return number;
}

Condition CallInterceptor::CurrentDrive(Drive* drive) {
  return Made(Named(Call::kCurrentDrive), [&] { return PlatformWrapper::CurrentDrive(drive); });
}

Condition CallInterceptor::QueryDrive(Drive drive) {
  return Made(Named(Call::kQueryDrive, std::string(1, drive) + ":"),
              [&] { return PlatformWrapper::QueryDrive(drive); });
}

Condition CallInterceptor::CurrentDirectory(Drive drive, std::vector<HostName>* directories) {
  return Made(Named(Call::kCurrentDirectory, std::string(1, drive) + ":"),
              [&] { return PlatformWrapper::CurrentDirectory(drive, directories); });
}

Condition CallInterceptor::HostPath(Drive drive, std::span<const PathComponent> components,
                                    PathUse use, std::string* host_path) {
  std::string found;
  const Condition looked_up = PlatformWrapper::HostPath(drive, components, use, &found);
  RecordedCall call = Named(Call::kHostPath, looked_up == Condition::kOk ? found : std::string());
  if (const std::optional<Refusal> refusal = Refuse(call)) return Done(call, refusal->condition);
  if (looked_up == Condition::kOk) *host_path = std::move(found);
  return Done(call, looked_up);
}

std::string CallInterceptor::DevicePath(HostDevice device, Access access) {
  std::string path = PlatformWrapper::DevicePath(device, access);
  RecordedCall call = Named(Call::kDevicePath, path);
  Refuse(call);  // asked, so that it counts; never refused
  Done(call, Condition::kOk);
  return path;
}

Condition CallInterceptor::Identify(const std::string& host_path, FileIdentity* identity) {
  return Made(Named(Call::kIdentify, host_path),
              [&] { return PlatformWrapper::Identify(host_path, identity); });
}

Condition CallInterceptor::Opened(Call kind, const std::string& host_path, OpenedFile* file,
                                  bool for_writing) {
  RecordedCall call = Named(kind, host_path);
  if (const std::optional<Refusal> refusal = Refuse(call)) return Done(call, refusal->condition);
  const Condition opened = for_writing ? PlatformWrapper::OpenForWriting(host_path, file)
                                       : PlatformWrapper::OpenForReading(host_path, file);
  if (opened == Condition::kOk) {
    paths_[file->handle] = host_path;
    call.handle = file->handle;
  }
  return Done(call, opened);
}

Condition CallInterceptor::OpenForReading(const std::string& host_path, OpenedFile* file) {
  return Opened(Call::kOpenForReading, host_path, file, false);
}

Condition CallInterceptor::OpenForWriting(const std::string& host_path, OpenedFile* file) {
  return Opened(Call::kOpenForWriting, host_path, file, true);
}

Condition CallInterceptor::HoldWriteLock(Handle handle) {
  return Made(OnHandle(Call::kHoldWriteLock, handle),
              [&] { return PlatformWrapper::HoldWriteLock(handle); });
}

Condition CallInterceptor::CreateFile(const std::string& host_path) {
  return Made(Named(Call::kCreateFile, host_path),
              [&] { return PlatformWrapper::CreateFile(host_path); });
}

Condition CallInterceptor::ProbeWriting(const std::string& host_path) {
  return Made(Named(Call::kProbeWriting, host_path),
              [&] { return PlatformWrapper::ProbeWriting(host_path); });
}

Condition CallInterceptor::ReadFileStart(const std::string& host_path, std::size_t limit,
                                         FileStart* start) {
  RecordedCall call = Named(Call::kReadFileStart, host_path);
  call.size = limit;
  if (const std::optional<Refusal> refusal = Refuse(call)) {
    *start = FileStart{};
    return Done(call, refusal->condition);
  }
  const Condition result = PlatformWrapper::ReadFileStart(host_path, limit, start);
  call.done = start->bytes.size();
  return Done(call, result);
}

Condition CallInterceptor::OpenStandardStream(StandardStream stream, OpenedFile* file) {
  RecordedCall call = Named(Call::kOpenStandardStream);
  if (const std::optional<Refusal> refusal = Refuse(call)) return Done(call, refusal->condition);
  const Condition opened = PlatformWrapper::OpenStandardStream(stream, file);
  if (opened == Condition::kOk) call.handle = file->handle;
  return Done(call, opened);
}

Condition CallInterceptor::SetRawMode(Handle handle) {
  return Made(OnHandle(Call::kSetRawMode, handle),
              [&] { return PlatformWrapper::SetRawMode(handle); });
}

Condition CallInterceptor::ConfigureSerialLine(Handle handle, const SerialSettings& settings) {
  return Made(OnHandle(Call::kConfigureSerialLine, handle),
              [&] { return PlatformWrapper::ConfigureSerialLine(handle, settings); });
}

ReadResult CallInterceptor::Read(Handle handle, std::span<char> into) {
  RecordedCall call = OnHandle(Call::kRead, handle);
  call.size = into.size();
  ReadResult read;
  if (const std::optional<Refusal> refusal = Refuse(call)) {
    read = {refusal->condition, 0};
  } else {
    read = PlatformWrapper::Read(handle, into);
  }
  call.done = read.got;
  return {Done(call, read.condition), read.got};
}

Condition CallInterceptor::Write(Handle handle, std::span<const char> bytes, std::size_t* stored) {
  RecordedCall call = OnHandle(Call::kWrite, handle);
  call.size = bytes.size();
  Condition result = Condition::kOk;
  if (const std::optional<Refusal> refusal = Refuse(call)) {
    *stored = 0;
    if (refusal->stored > 0) {
      PlatformWrapper::Write(handle, bytes.first(std::min(bytes.size(), refusal->stored)), stored);
    }
    result = refusal->condition;
  } else {
    result = PlatformWrapper::Write(handle, bytes, stored);
  }
  call.done = *stored;
  return Done(call, result);
}

Condition CallInterceptor::Truncate(Handle handle) {
  return Made(OnHandle(Call::kTruncate, handle), [&] { return PlatformWrapper::Truncate(handle); });
}

Condition CallInterceptor::Close(Handle handle) {
  RecordedCall call = OnHandle(Call::kClose, handle);
  const std::optional<Refusal> refusal = Refuse(call);
  paths_.erase(handle);
  const Condition closed = PlatformWrapper::Close(handle);
  return Done(call, refusal ? refusal->condition : closed);
}

}  // namespace brindlex::platform
