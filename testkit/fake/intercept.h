// SPDX-License-Identifier: MIT
// CallInterceptor: the one wrapper that names every Platform call for the
// wrappers of the tests. Before a call goes on, Refuse() may make it fail
// instead; after it, Seen() is told what it did. The fault injector
// (fake/faults.h) overrides the first, the call recorder (fake/record.h) the
// second; neither repeats a Platform call.
//
// A refused call that reports a Condition reports the refusal's and is not
// forwarded, except that a Write first forwards the refusal's `stored` bytes
// and a Close still closes; a bool call returns false, TerminalColumns 0,
// Environment and ShellPath nullopt, and a void call does nothing.
// BuildNumber, DevicePath and Conventions are never refused. HostPath is asked of the
// wrapped platform first, so that the call names the path it finds; a
// refusal keeps that path from the caller.
#ifndef BRINDLEX_TESTKIT_FAKE_INTERCEPT_H_
#define BRINDLEX_TESTKIT_FAKE_INTERCEPT_H_

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform_wrapper.h"
#include "testkit/fake/calls.h"

namespace brindlex::platform {

// How a call is made to fail.
struct Refusal {
  Condition condition = Condition::kIoError;
  std::size_t stored = 0;  // a Write first stores this many bytes
};

class CallInterceptor : public PlatformWrapper {
 public:
  std::optional<std::string> Environment(std::string_view name) override;
  bool IsTerminal(StandardStream stream) override;
  int TerminalColumns() override;
  bool LocaleIsCp437() override;
  bool WriteStandardOutput(std::string_view bytes) override;
  bool WriteStandardError(std::string_view bytes) override;
  HostConventions Conventions() override;
  std::optional<std::string> ShellPath(const std::string& host_path) override;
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
  Condition HoldWriteLock(Handle handle) override;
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

 protected:
  explicit CallInterceptor(Platform& target) : PlatformWrapper(target) {}

  // Whether the call, of which kind, path and handle are known, fails
  // instead of going on. Every call is asked, refused or not.
  virtual std::optional<Refusal> Refuse(const RecordedCall& /*call*/) { return std::nullopt; }
  // What the call did, refused or not.
  virtual void Seen(const RecordedCall& /*call*/) {}

 private:
  static RecordedCall Named(Call call, std::string path = {});
  RecordedCall OnHandle(Call call, Handle handle) const;
  // Seen(call) with its result; the result.
  Condition Done(RecordedCall& call, Condition result);
  // A condition call: refused, or made by `forward`.
  template <typename Forward>
  Condition Made(RecordedCall call, Forward forward);
  Condition Opened(Call kind, const std::string& host_path, OpenedFile* file, bool for_writing);

  std::map<Handle, std::string> paths_;  // the host path each open handle was opened by
};

}  // namespace brindlex::platform

#endif  // BRINDLEX_TESTKIT_FAKE_INTERCEPT_H_
