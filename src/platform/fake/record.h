// CallRecorder: a Platform in front of another that forwards every call and
// keeps a typed record of them, for tests that check what the program asked
// of the system: which files it read, created, wrote, cut and closed, in
// which order, and what each call reported.
#ifndef BRINDLEX_PLATFORM_FAKE_RECORD_H_
#define BRINDLEX_PLATFORM_FAKE_RECORD_H_

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fake/calls.h"
#include "platform/platform.h"

namespace brindlex::platform {

struct RecordedCall {
  Call call = Call::kRead;
  // The host path the call named; for a call on a handle, the path the handle
  // was opened by ("" for a standard stream and for calls without a path).
  std::string path;
  Handle handle = kNoHandle;
  // Read and ReadFileStart: the bytes asked for, and got; Write: the bytes
  // given, and stored.
  std::size_t size = 0;
  std::size_t done = 0;
  // What a call that reports a Condition reported (kOk for the others).
  Condition result = Condition::kOk;
};

class CallRecorder final : public Platform {
 public:
  explicit CallRecorder(Platform& inner) : inner_(inner) {}

  // Every call so far, in order.
  const std::vector<RecordedCall>& Calls() const { return calls_; }
  // The calls of one kind, in order; with a path, only those on it.
  std::vector<RecordedCall> CallsOf(Call call, std::string_view path = {}) const;
  int Count(Call call) const { return static_cast<int>(CallsOf(call).size()); }

  // The host paths of the files, one entry per successful call, in order.
  std::vector<std::string> FilesRead() const;  // opened for reading
  std::vector<std::string> FilesOpenedForWriting() const;
  std::vector<std::string> FilesCreated() const;
  std::vector<std::string> FilesWritten() const;  // one entry per Write that stored bytes
  std::vector<std::string> FilesCut() const;
  std::vector<std::string> FilesClosed() const;
  // The sizes given to Write, in order; with a path, only those of its file.
  std::vector<std::size_t> WriteSizes(std::string_view path = {}) const;

  // One line per call, for a test's failure message:
  // "Write /bbs/report.txt 512 -> kOk".
  static std::string Describe(const RecordedCall& call);
  std::string Describe() const;

  std::optional<std::string> Environment(std::string_view name) override;
  bool IsTerminal(StandardStream stream) override;
  int TerminalColumns() override;
  bool LocaleIsCp437() override;
  bool WriteStandardOutput(std::string_view bytes) override;
  bool WriteStandardError(std::string_view bytes) override;
  HostConventions Conventions() override;
  void IgnoreBreak() override;
  void RestoreBreak() override;
  void WaitForKey() override;
  std::uint16_t BuildNumber() override;
  Condition CurrentDrive(Drive* drive) override;
  Condition QueryDrive(Drive drive) override;
  Condition CurrentDirectory(Drive drive, std::vector<HostName>* directories) override;
  Condition HostPath(Drive drive, std::span<const PathComponent> components, PathUse use,
                     std::string* host_path) override;
  std::string DevicePath(HostDevice device, Access access) override;
  Condition Identify(const std::string& host_path, FileIdentity* identity) override;
  Condition OpenForReading(const std::string& host_path, OpenedFile* file) override;
  Condition OpenForWriting(const std::string& host_path, OpenedFile* file) override;
  Condition CreateFile(const std::string& host_path) override;
  Condition ProbeWriting(const std::string& host_path) override;
  Condition ReadFileStart(const std::string& host_path, std::size_t limit,
                          FileStart* start) override;
  Condition OpenStandardStream(StandardStream stream, OpenedFile* file) override;
  Condition SetRawMode(Handle handle) override;
  Condition ConfigureSerialLine(Handle handle, const SerialSettings& settings) override;
  ReadResult Read(Handle handle, std::span<char> into) override;
  Condition Write(Handle handle, std::span<const char> bytes, std::size_t* stored) override;
  Condition Truncate(Handle handle) override;
  Condition Close(Handle handle) override;

 private:
  static RecordedCall Named(Call call, std::string path = {});
  Condition Record(RecordedCall call);
  Condition RecordOnHandle(Call kind, Handle handle, Condition result);
  std::vector<std::string> Files(Call call) const;

  Platform& inner_;
  std::vector<RecordedCall> calls_;
  std::map<Handle, std::string> paths_;  // the host path each open handle was opened by
};

}  // namespace brindlex::platform

#endif  // BRINDLEX_PLATFORM_FAKE_RECORD_H_
