/*
 * Stands in front of another platform and makes chosen calls fail. A call is first counted, by
 * kind and, where it has one, by path, and then matched against the list of faults; with no match
 * it goes on to the inner platform. Successful opens by path leave the handle's path in a map, so
 * that later calls on that handle can be matched by path until it is closed. A fault mostly keeps
 * the call from the inner platform, but a close still goes through and a write may be partly made.
 */
#include "platform/fake/faults.h"

#include <algorithm>
#include <utility>

namespace brindlex::platform {

// Both counts go up before any fault is looked at, so calls that end in a fault are counted too.
// The first fault in list order that matches wins. The pointer returned points into faults_.
const Fault* FaultInjector::Enter(Call call, const std::string& path) {
  const int count = ++counts_[static_cast<std::size_t>(call)];
  const int on_path = path.empty() ? 0 : ++path_counts_[{call, path}];
  for (const Fault& fault : faults_) {
    if (fault.call != call) continue;
    if (!fault.path.empty() && fault.path != path) continue;
    // A fault with a path counts only the calls of its kind on that path; one without counts all
    // calls of the kind. After writes to b, a and a, a fault on the 2nd write to a fires at the
    // third call, while one on the 2nd write of any file fires at the second. An nth of 0 fires
    // each time.
    const int nth = fault.path.empty() ? count : on_path;
    if (fault.nth == 0 || fault.nth == nth) return &fault;
  }
  return nullptr;
}

// A handle with no entry, such as one from OpenStandardStream, counts as having no path, so only
// faults that name no path can match it.
const Fault* FaultInjector::EnterHandle(Call call, Handle handle) {
  const auto it = paths_.find(handle);
  return Enter(call, it == paths_.end() ? std::string() : it->second);
}

// The file comes by reference and its handle is read only here, after the open passed as the first
// argument has filled it in. A handle value used again takes the new path.
Condition FaultInjector::Opened(Condition condition, const std::string& path,
                                const OpenedFile& file) {
  if (condition == Condition::kOk) paths_[file.handle] = path;
  return condition;
}

// The variable's name takes the place of the path, so a fault can name one variable; that variable
// then looks unset.
std::optional<std::string> FaultInjector::Environment(std::string_view name) {
  if (Enter(Call::kEnvironment, std::string(name)) != nullptr) return std::nullopt;
  return inner_.Environment(name);
}

bool FaultInjector::IsTerminal(StandardStream stream) {
  if (Enter(Call::kIsTerminal) != nullptr) return false;
  return inner_.IsTerminal(stream);
}

int FaultInjector::TerminalColumns() {
  if (Enter(Call::kTerminalColumns) != nullptr) return 0;
  return inner_.TerminalColumns();
}

bool FaultInjector::LocaleIsCp437() {
  if (Enter(Call::kLocaleIsCp437) != nullptr) return false;
  return inner_.LocaleIsCp437();
}

bool FaultInjector::WriteStandardError(std::string_view bytes) {
  if (Enter(Call::kWriteStandardError) != nullptr) return false;
  return inner_.WriteStandardError(bytes);
}

// The call is counted, but its result has no way to report a failure, so a matching fault changes
// nothing.
HostConventions FaultInjector::Conventions() {
  Enter(Call::kConventions);
  return inner_.Conventions();
}

bool FaultInjector::WriteStandardOutput(std::string_view bytes) {
  if (Enter(Call::kWriteStandardOutput) != nullptr) return false;
  return inner_.WriteStandardOutput(bytes);
}

void FaultInjector::IgnoreBreak() {
  if (Enter(Call::kIgnoreBreak) == nullptr) inner_.IgnoreBreak();
}

void FaultInjector::RestoreBreak() {
  if (Enter(Call::kRestoreBreak) == nullptr) inner_.RestoreBreak();
}

void FaultInjector::WaitForKey() {
  if (Enter(Call::kWaitForKey) == nullptr) inner_.WaitForKey();
}

std::uint16_t FaultInjector::BuildNumber() {
  Enter(Call::kBuildNumber);
  return inner_.BuildNumber();
}

Condition FaultInjector::CurrentDrive(Drive* drive) {
  if (const Fault* fault = Enter(Call::kCurrentDrive)) return fault->condition;
  return inner_.CurrentDrive(drive);
}

Condition FaultInjector::QueryDrive(Drive drive) {
  if (const Fault* fault = Enter(Call::kQueryDrive)) return fault->condition;
  return inner_.QueryDrive(drive);
}

Condition FaultInjector::CurrentDirectory(Drive drive, std::vector<HostName>* directories) {
  if (const Fault* fault = Enter(Call::kCurrentDirectory)) return fault->condition;
  return inner_.CurrentDirectory(drive, directories);
}

Condition FaultInjector::HostPath(Drive drive, std::span<const PathComponent> components,
                                  PathUse use, std::string* host_path) {
  // The path a fault names is the one the lookup finds, so it is made first;
  // it changes nothing.
  std::string found;
  // The result goes to a local string, so on a fault or a failed lookup the caller's string stays
  // as it was. A fault that matches takes the place of the lookup's own failure.
  const Condition looked_up = inner_.HostPath(drive, components, use, &found);
  if (const Fault* fault = Enter(Call::kHostPath, found)) return fault->condition;
  if (looked_up == Condition::kOk) *host_path = std::move(found);
  return looked_up;
}

// Counted without a path, and a matching fault is ignored.
std::string FaultInjector::DevicePath(HostDevice device, Access access) {
  Enter(Call::kDevicePath);
  return inner_.DevicePath(device, access);
}

Condition FaultInjector::Identify(const std::string& host_path, FileIdentity* identity) {
  if (const Fault* fault = Enter(Call::kIdentify, host_path)) return fault->condition;
  return inner_.Identify(host_path, identity);
}

Condition FaultInjector::OpenForReading(const std::string& host_path, OpenedFile* file) {
  if (const Fault* fault = Enter(Call::kOpenForReading, host_path)) return fault->condition;
  return Opened(inner_.OpenForReading(host_path, file), host_path, *file);
}

Condition FaultInjector::OpenForWriting(const std::string& host_path, OpenedFile* file) {
  if (const Fault* fault = Enter(Call::kOpenForWriting, host_path)) return fault->condition;
  return Opened(inner_.OpenForWriting(host_path, file), host_path, *file);
}

Condition FaultInjector::CreateFile(const std::string& host_path) {
  if (const Fault* fault = Enter(Call::kCreateFile, host_path)) return fault->condition;
  return inner_.CreateFile(host_path);
}

Condition FaultInjector::ProbeWriting(const std::string& host_path) {
  if (const Fault* fault = Enter(Call::kProbeWriting, host_path)) return fault->condition;
  return inner_.ProbeWriting(host_path);
}

Condition FaultInjector::ReadFileStart(const std::string& host_path, std::size_t limit,
                                       FileStart* start) {
  // The start is emptied so that the caller finds no bytes left over from an earlier read beside
  // the failure.
  if (const Fault* fault = Enter(Call::kReadFileStart, host_path)) {
    *start = FileStart{};
    return fault->condition;
  }
  return inner_.ReadFileStart(host_path, limit, start);
}

// The handle is not entered in paths_, as no host path was given for it.
Condition FaultInjector::OpenStandardStream(StandardStream stream, OpenedFile* file) {
  if (const Fault* fault = Enter(Call::kOpenStandardStream)) return fault->condition;
  return inner_.OpenStandardStream(stream, file);
}

Condition FaultInjector::SetRawMode(Handle handle) {
  if (const Fault* fault = EnterHandle(Call::kSetRawMode, handle)) return fault->condition;
  return inner_.SetRawMode(handle);
}

Condition FaultInjector::ConfigureSerialLine(Handle handle, const SerialSettings& settings) {
  if (const Fault* fault = EnterHandle(Call::kConfigureSerialLine, handle)) {
    return fault->condition;
  }
  return inner_.ConfigureSerialLine(handle, settings);
}

ReadResult FaultInjector::Read(Handle handle, std::span<char> into) {
  if (const Fault* fault = EnterHandle(Call::kRead, handle)) return {fault->condition, 0};
  return inner_.Read(handle, into);
}

// A fault may let the first part of the bytes through. With 512 bytes given and a fault that
// stores 100, the first 100 go to the inner platform; with 40 given, all 40 go and the call still
// reports the fault. The inner call sets the stored count, but its condition is dropped.
Condition FaultInjector::Write(Handle handle, std::span<const char> bytes, std::size_t* stored) {
  const Fault* fault = EnterHandle(Call::kWrite, handle);
  if (fault == nullptr) return inner_.Write(handle, bytes, stored);
  *stored = 0;
  if (fault->stored > 0) {
    inner_.Write(handle, bytes.first(std::min(bytes.size(), fault->stored)), stored);
  }
  return fault->condition;
}

Condition FaultInjector::Truncate(Handle handle) {
  if (const Fault* fault = EnterHandle(Call::kTruncate, handle)) return fault->condition;
  return inner_.Truncate(handle);
}

Condition FaultInjector::Close(Handle handle) {
  // The fault is looked up before the path is erased, since matching needs the path. The inner
  // close is made even under a fault, so the real handle is not left open; only the reported
  // condition changes.
  const Fault* fault = EnterHandle(Call::kClose, handle);
  paths_.erase(handle);
  const Condition closed = inner_.Close(handle);
  return fault != nullptr ? fault->condition : closed;
}

}  // namespace brindlex::platform
