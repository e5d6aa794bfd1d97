/*
 * Passes calls on to another platform and appends a record of each to one list, which the query
 * methods then filter in order. Calls that report a condition are recorded after the inner call,
 * with its result; most others are recorded before it. Successful opens by path keep the handle's
 * path in a map, from which later calls on the handle take theirs, until the close has been
 * recorded. The results handed back are the inner platform's own.
 */
#include "platform/fake/record.h"

#include <utility>

namespace brindlex::platform {

// An empty path means no filter, so calls without a path cannot be asked for alone. The records
// are copied, and stay valid when more calls are made.
std::vector<RecordedCall> CallRecorder::CallsOf(Call call, std::string_view path) const {
  std::vector<RecordedCall> of;
  for (const RecordedCall& recorded : calls_) {
    if (recorded.call == call && (path.empty() || recorded.path == path)) of.push_back(recorded);
  }
  return of;
}

// A file opened twice is listed twice, and a failed call is left out. A successful call on a
// standard stream's handle gives an empty string.
std::vector<std::string> CallRecorder::Files(Call call) const {
  std::vector<std::string> files;
  for (const RecordedCall& recorded : calls_) {
    if (recorded.call == call && recorded.result == Condition::kOk) files.push_back(recorded.path);
  }
  return files;
}

std::vector<std::string> CallRecorder::FilesRead() const {
  return Files(Call::kOpenForReading);
}

std::vector<std::string> CallRecorder::FilesOpenedForWriting() const {
  return Files(Call::kOpenForWriting);
}

std::vector<std::string> CallRecorder::FilesCreated() const {
  return Files(Call::kCreateFile);
}

// Goes by the bytes stored and not by the result, so a write that failed after storing some bytes
// is listed, and a successful write of no bytes is not.
std::vector<std::string> CallRecorder::FilesWritten() const {
  std::vector<std::string> files;
  for (const RecordedCall& recorded : calls_) {
    if (recorded.call == Call::kWrite && recorded.done > 0) files.push_back(recorded.path);
  }
  return files;
}

std::vector<std::string> CallRecorder::FilesCut() const {
  return Files(Call::kTruncate);
}

std::vector<std::string> CallRecorder::FilesClosed() const {
  return Files(Call::kClose);
}

// These are the sizes asked for, whatever was stored: a write of 512 bytes that stored 100 gives
// 512, and failed writes count too.
std::vector<std::size_t> CallRecorder::WriteSizes(std::string_view path) const {
  std::vector<std::size_t> sizes;
  for (const RecordedCall& recorded : CallsOf(Call::kWrite, path)) sizes.push_back(recorded.size);
  return sizes;
}

// A write of 512 bytes that stored 100 gives "Write /bbs/report.txt 512 (100) -> " and then the
// condition's name. Sizes are shown for Read and Write only, though ReadFileStart and the standard
// output calls record them as well.
std::string CallRecorder::Describe(const RecordedCall& call) {
  std::string line(CallName(call.call));
  if (!call.path.empty()) line += " " + call.path;
  if (call.call == Call::kRead || call.call == Call::kWrite) {
    line += " " + std::to_string(call.size) + " (" + std::to_string(call.done) + ")";
  }
  line += " -> ";
  line += ConditionName(call.result);
  return line;
}

std::string CallRecorder::Describe() const {
  std::string lines;
  for (const RecordedCall& call : calls_) lines += Describe(call) + "\n";
  return lines;
}

// Makes a record with no handle, sizes of 0 and a result of kOk, for calls that report no
// condition.
RecordedCall CallRecorder::Named(Call call, std::string path) {
  RecordedCall named;
  named.call = call;
  named.path = std::move(path);
  return named;
}

// The result is read back from the list because the argument has been moved from. Returning it
// lets a caller record and return in one statement.
Condition CallRecorder::Record(RecordedCall call) {
  calls_.push_back(std::move(call));
  return calls_.back().result;
}

// The inner call is made while the arguments are worked out, so it is over before the record is
// added. The path is looked up here, which is why an entry in paths_ must outlast the recording of
// its close.
Condition CallRecorder::RecordOnHandle(Call kind, Handle handle, Condition result) {
  const auto it = paths_.find(handle);
  RecordedCall call{kind, it == paths_.end() ? std::string() : it->second, handle};
  call.result = result;
  return Record(std::move(call));
}

// The variable's name is recorded as the path, so CallsOf can pick out one variable. Whether it
// was set is not recorded.
std::optional<std::string> CallRecorder::Environment(std::string_view name) {
  Record(Named(Call::kEnvironment, std::string(name)));
  return inner_.Environment(name);
}

bool CallRecorder::IsTerminal(StandardStream stream) {
  Record(Named(Call::kIsTerminal));
  return inner_.IsTerminal(stream);
}

int CallRecorder::TerminalColumns() {
  Record(Named(Call::kTerminalColumns));
  return inner_.TerminalColumns();
}

bool CallRecorder::LocaleIsCp437() {
  Record(Named(Call::kLocaleIsCp437));
  return inner_.LocaleIsCp437();
}

bool CallRecorder::WriteStandardError(std::string_view bytes) {
  const bool written = inner_.WriteStandardError(bytes);
  // The result stays kOk even when the write failed; the failure shows only as 0 bytes done
  // against the size given.
  Record({Call::kWriteStandardError, {}, kNoHandle, bytes.size(), written ? bytes.size() : 0});
  return written;
}

HostConventions CallRecorder::Conventions() {
  Record(Named(Call::kConventions));
  return inner_.Conventions();
}

bool CallRecorder::WriteStandardOutput(std::string_view bytes) {
  const bool written = inner_.WriteStandardOutput(bytes);
  Record({Call::kWriteStandardOutput, {}, kNoHandle, bytes.size(), written ? bytes.size() : 0});
  return written;
}

void CallRecorder::IgnoreBreak() {
  Record(Named(Call::kIgnoreBreak));
  inner_.IgnoreBreak();
}

void CallRecorder::RestoreBreak() {
  Record(Named(Call::kRestoreBreak));
  inner_.RestoreBreak();
}

void CallRecorder::WaitForKey() {
  Record(Named(Call::kWaitForKey));
  inner_.WaitForKey();
}

std::uint16_t CallRecorder::BuildNumber() {
  Record(Named(Call::kBuildNumber));
  return inner_.BuildNumber();
}

Condition CallRecorder::CurrentDrive(Drive* drive) {
  const Condition result = inner_.CurrentDrive(drive);
  return Record({Call::kCurrentDrive, {}, kNoHandle, 0, 0, result});
}

Condition CallRecorder::QueryDrive(Drive drive) {
  const Condition result = inner_.QueryDrive(drive);
  // The drive is recorded in the path's place, so that drive 'C' is found under "C:".
  return Record({Call::kQueryDrive, std::string(1, drive) + ":", kNoHandle, 0, 0, result});
}

Condition CallRecorder::CurrentDirectory(Drive drive, std::vector<HostName>* directories) {
  const Condition result = inner_.CurrentDirectory(drive, directories);
  return Record({Call::kCurrentDirectory, std::string(1, drive) + ":", kNoHandle, 0, 0, result});
}

Condition CallRecorder::HostPath(Drive drive, std::span<const PathComponent> components,
                                 PathUse use, std::string* host_path) {
  const Condition result = inner_.HostPath(drive, components, use, host_path);
  // The output string is read only on success; a failed lookup is recorded with an empty path.
  return Record({Call::kHostPath, result == Condition::kOk ? *host_path : std::string(), kNoHandle,
                 0, 0, result});
}

std::string CallRecorder::DevicePath(HostDevice device, Access access) {
  std::string path = inner_.DevicePath(device, access);
  Record(Named(Call::kDevicePath, path));
  return path;
}

Condition CallRecorder::Identify(const std::string& host_path, FileIdentity* identity) {
  const Condition result = inner_.Identify(host_path, identity);
  return Record({Call::kIdentify, host_path, kNoHandle, 0, 0, result});
}

Condition CallRecorder::OpenForReading(const std::string& host_path, OpenedFile* file) {
  const Condition result = inner_.OpenForReading(host_path, file);
  // Only a successful open gives a handle to remember. Storing the path replaces one kept under
  // the same handle value.
  if (result == Condition::kOk) paths_[file->handle] = host_path;
  return Record({Call::kOpenForReading, host_path,
                 result == Condition::kOk ? file->handle : kNoHandle, 0, 0, result});
}

Condition CallRecorder::OpenForWriting(const std::string& host_path, OpenedFile* file) {
  const Condition result = inner_.OpenForWriting(host_path, file);
  if (result == Condition::kOk) paths_[file->handle] = host_path;
  return Record({Call::kOpenForWriting, host_path,
                 result == Condition::kOk ? file->handle : kNoHandle, 0, 0, result});
}

Condition CallRecorder::CreateFile(const std::string& host_path) {
  const Condition result = inner_.CreateFile(host_path);
  return Record({Call::kCreateFile, host_path, kNoHandle, 0, 0, result});
}

Condition CallRecorder::ProbeWriting(const std::string& host_path) {
  const Condition result = inner_.ProbeWriting(host_path);
  return Record({Call::kProbeWriting, host_path, kNoHandle, 0, 0, result});
}

Condition CallRecorder::ReadFileStart(const std::string& host_path, std::size_t limit,
                                      FileStart* start) {
  const Condition result = inner_.ReadFileStart(host_path, limit, start);
  // The size of the start is read whatever the result, so the inner platform must leave it
  // meaningful on failure too; FaultInjector empties it for a fault.
  return Record({Call::kReadFileStart, host_path, kNoHandle, limit, start->bytes.size(), result});
}

// No path is kept for the handle, so later calls on it are recorded with an empty path and the
// handle alone tells them apart.
Condition CallRecorder::OpenStandardStream(StandardStream stream, OpenedFile* file) {
  const Condition result = inner_.OpenStandardStream(stream, file);
  return Record({Call::kOpenStandardStream,
                 {},
                 result == Condition::kOk ? file->handle : kNoHandle,
                 0,
                 0,
                 result});
}

Condition CallRecorder::SetRawMode(Handle handle) {
  return RecordOnHandle(Call::kSetRawMode, handle, inner_.SetRawMode(handle));
}

Condition CallRecorder::ConfigureSerialLine(Handle handle, const SerialSettings& settings) {
  return RecordOnHandle(Call::kConfigureSerialLine, handle,
                        inner_.ConfigureSerialLine(handle, settings));
}

ReadResult CallRecorder::Read(Handle handle, std::span<char> into) {
  const ReadResult read = inner_.Read(handle, into);
  // RecordOnHandle knows no sizes, so they are filled in afterwards in the record it has just put
  // at the end of the list. Nothing may be recorded in between, or the sizes would land on another
  // call.
  RecordOnHandle(Call::kRead, handle, read.condition);
  calls_.back().size = into.size();
  calls_.back().done = read.got;
  return {calls_.back().result, read.got};
}

Condition CallRecorder::Write(Handle handle, std::span<const char> bytes, std::size_t* stored) {
  // The inner write has set the stored count by the time it is read below. It is read on failure
  // too, so that a partial write shows the bytes that did get through.
  RecordOnHandle(Call::kWrite, handle, inner_.Write(handle, bytes, stored));
  calls_.back().size = bytes.size();
  calls_.back().done = *stored;
  return calls_.back().result;
}

Condition CallRecorder::Truncate(Handle handle) {
  return RecordOnHandle(Call::kTruncate, handle, inner_.Truncate(handle));
}

Condition CallRecorder::Close(Handle handle) {
  // The close is recorded first, while the path is still in the map. The entry then goes even if
  // the close failed, so a later call on that handle value has no path until an open by path gives
  // it one.
  const Condition result = RecordOnHandle(Call::kClose, handle, inner_.Close(handle));
  paths_.erase(handle);
  return result;
}

}  // namespace brindlex::platform
