// The Platform of Linux and other POSIX systems, put together from its parts:
// the process (posix/process.cc), the console and terminals
// (posix/console.cc), the host mapping (posix/host.cc), the files
// (posix/files.cc) and the serial lines (posix/serial.cc).
#include "platform/platform.h"
#include "platform/posix/console.h"
#include "platform/posix/files.h"
#include "platform/posix/host.h"
#include "platform/posix/process.h"
#include "platform/posix/serial.h"

namespace brindlex::platform {
namespace {

class PosixPlatform final : public Platform {
 public:
  std::optional<std::string> Environment(std::string_view name) override {
    return posix::Process::Environment(name);
  }
  bool IsTerminal(StandardStream stream) override { return console_.IsTerminal(stream); }
  int TerminalColumns() override { return console_.TerminalColumns(); }
  bool LocaleIsCp437() override { return console_.LocaleIsCp437(); }
  bool WriteStandardOutput(std::string_view bytes) override {
    return console_.WriteStandardOutput(bytes);
  }
  bool WriteStandardError(std::string_view bytes) override {
    return console_.WriteStandardError(bytes);
  }
  HostConventions Conventions() override { return HostConventions{false, "\n"}; }
  void IgnoreBreak() override { process_.IgnoreBreak(); }
  void RestoreBreak() override { process_.RestoreBreak(); }
  void WaitForKey() override { console_.WaitForKey(); }
  std::uint16_t BuildNumber() override { return process_.BuildNumber(); }

  Condition CurrentDrive(Drive* drive) override { return posix::CurrentDrive(drive); }
  Condition QueryDrive(Drive drive) override { return posix::QueryDrive(drive); }
  Condition CurrentDirectory(Drive drive, std::vector<HostName>* directories) override {
    return posix::CurrentDirectory(drive, directories);
  }
  // Drive C: is the only drive.
  Condition HostPath(Drive /*drive*/, std::span<const PathComponent> components, PathUse use,
                     std::string* host_path) override {
    return posix::HostPath(components, use, host_path);
  }
  std::string DevicePath(HostDevice device, Access /*access*/) override {
    return posix::DevicePath(device);
  }
  Condition Identify(const std::string& host_path, FileIdentity* identity) override {
    return posix::Identify(host_path, identity);
  }

  Condition OpenForReading(const std::string& host_path, OpenedFile* file) override {
    return posix::OpenExisting(host_path, Access::kRead, file);
  }
  Condition OpenForWriting(const std::string& host_path, OpenedFile* file) override {
    return posix::OpenExisting(host_path, Access::kWrite, file);
  }
  Condition CreateFile(const std::string& host_path) override {
    return posix::CreateFile(host_path);
  }
  Condition ProbeWriting(const std::string& host_path) override {
    return posix::ProbeWriting(host_path);
  }
  Condition ReadFileStart(const std::string& host_path, std::size_t limit,
                          FileStart* start) override {
    return posix::ReadFileStart(host_path, limit, start);
  }
  Condition OpenStandardStream(StandardStream stream, OpenedFile* file) override {
    return posix::OpenStandardStream(stream, file);
  }
  Condition SetRawMode(Handle handle) override { return console_.SetRawMode(handle); }
  Condition ConfigureSerialLine(Handle handle, const SerialSettings& settings) override {
    return posix::ConfigureSerialLine(handle, settings);
  }
  ReadResult Read(Handle handle, std::span<char> into) override {
    return posix::Read(handle, into);
  }
  Condition Write(Handle handle, std::span<const char> bytes, std::size_t* stored) override {
    return posix::Write(handle, bytes, stored);
  }
  Condition Truncate(Handle handle) override { return posix::Truncate(handle); }
  Condition Close(Handle handle) override {
    console_.ReleaseRawMode(handle);
    // The descriptor is released even when close() reports a failure.
    return posix::CloseDescriptor(handle) ? Condition::kOk : Condition::kIoError;
  }

 private:
  posix::Process process_;
  posix::Console console_;
};

}  // namespace

std::unique_ptr<Platform> NewPlatform() {
  return std::make_unique<PosixPlatform>();
}

}  // namespace brindlex::platform
