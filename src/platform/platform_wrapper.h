// SPDX-License-Identifier: MIT
// PlatformWrapper: a Platform that hands every call to another one. A
// wrapper that changes some calls derives from it and overrides only those;
// a call added to Platform is forwarded here once, for every wrapper.
#ifndef BRINDLEX_PLATFORM_PLATFORM_WRAPPER_H_
#define BRINDLEX_PLATFORM_PLATFORM_WRAPPER_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace brindlex::platform {

class PlatformWrapper : public Platform {
 public:
  // REQUIRES: target outlives the wrapper.
  explicit PlatformWrapper(Platform& target) : target_(target) {}

  // The platform every call goes to.
  Platform& target() const { return target_; }

  std::optional<std::string> Environment(std::string_view name) override {
    return target_.Environment(name);
  }
  bool IsTerminal(StandardStream stream) override { return target_.IsTerminal(stream); }
  int TerminalColumns() override { return target_.TerminalColumns(); }
  bool LocaleIsCp437() override { return target_.LocaleIsCp437(); }
  bool WriteStandardOutput(std::string_view bytes) override {
    return target_.WriteStandardOutput(bytes);
  }
  bool WriteStandardError(std::string_view bytes) override {
    return target_.WriteStandardError(bytes);
  }
  HostConventions Conventions() override { return target_.Conventions(); }
  std::optional<std::string> ShellPath(const std::string& host_path) override {
    return target_.ShellPath(host_path);
  }
  std::optional<std::string> ShortName(const std::string& host_path) override {
    return target_.ShortName(host_path);
  }
  void IgnoreBreak() override { target_.IgnoreBreak(); }
  void RestoreBreak() override { target_.RestoreBreak(); }
  void WaitForKey() override { target_.WaitForKey(); }
  std::uint16_t BuildNumber() override { return target_.BuildNumber(); }

  Condition CurrentDrive(Drive* drive) override { return target_.CurrentDrive(drive); }
  Condition QueryDrive(Drive drive) override { return target_.QueryDrive(drive); }
  Condition CurrentDirectory(Drive drive, std::vector<HostName>* directories) override {
    return target_.CurrentDirectory(drive, directories);
  }
  Condition HostPath(Drive drive, std::span<const PathComponent> components, PathUse use,
                     std::string* host_path) override {
    return target_.HostPath(drive, components, use, host_path);
  }
  std::string DevicePath(HostDevice device, Access access) override {
    return target_.DevicePath(device, access);
  }
  Condition Identify(const std::string& host_path, FileIdentity* identity) override {
    return target_.Identify(host_path, identity);
  }

  Condition OpenForReading(const std::string& host_path, OpenedFile* file) override {
    return target_.OpenForReading(host_path, file);
  }
  Condition OpenForWriting(const std::string& host_path, OpenedFile* file) override {
    return target_.OpenForWriting(host_path, file);
  }
  Condition CreateFile(const std::string& host_path) override {
    return target_.CreateFile(host_path);
  }
  Condition ProbeWriting(const std::string& host_path) override {
    return target_.ProbeWriting(host_path);
  }
  Condition ReadFileStart(const std::string& host_path, std::size_t limit,
                          FileStart* start) override {
    return target_.ReadFileStart(host_path, limit, start);
  }
  Condition OpenStandardStream(StandardStream stream, OpenedFile* file) override {
    return target_.OpenStandardStream(stream, file);
  }
  Condition SetRawMode(Handle handle) override { return target_.SetRawMode(handle); }
  Condition ConfigureSerialLine(Handle handle, const SerialSettings& settings) override {
    return target_.ConfigureSerialLine(handle, settings);
  }
  ReadResult Read(Handle handle, std::span<char> into) override {
    return target_.Read(handle, into);
  }
  Condition Write(Handle handle, std::span<const char> bytes, std::size_t* stored) override {
    return target_.Write(handle, bytes, stored);
  }
  Condition Truncate(Handle handle) override { return target_.Truncate(handle); }
  Condition Close(Handle handle) override { return target_.Close(handle); }

 private:
  Platform& target_;
};

}  // namespace brindlex::platform

#endif  // BRINDLEX_PLATFORM_PLATFORM_WRAPPER_H_
