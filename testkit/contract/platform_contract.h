// SPDX-License-Identifier: MIT
// The contract that every Platform keeps, as one parameterised test suite
// (platform_contract_test.cc) that runs on the fake and on the system's own
// platform. Each runs it on a scene of its own: a directory it sets up with
// the means of its machine (the fake's scene calls, or the host's file
// system), in which the cases then use nothing but Platform calls.
#ifndef BRINDLEX_TESTKIT_CONTRACT_PLATFORM_CONTRACT_H_
#define BRINDLEX_TESTKIT_CONTRACT_PLATFORM_CONTRACT_H_

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace brindlex::platform {

// The host paths of a device, for reading and for writing.
struct DeviceHostPaths {
  HostDevice device;
  const char* reading;
  const char* writing;
};

// The devices of a host of the Unix kind: the POSIX platform's, and the
// fake's, which is such a host.
inline constexpr DeviceHostPaths kUnixDevices[] = {
    {HostDevice::kNull, "/dev/null", "/dev/null"},
    {HostDevice::kConsole, "/dev/tty", "/dev/tty"},
    {HostDevice::kSerial1, "/dev/ttyS0", "/dev/ttyS0"},
    {HostDevice::kSerial2, "/dev/ttyS1", "/dev/ttyS1"},
    {HostDevice::kSerial3, "/dev/ttyS2", "/dev/ttyS2"},
    {HostDevice::kSerial4, "/dev/ttyS3", "/dev/ttyS3"},
    {HostDevice::kPrinter1, "/dev/lp0", "/dev/lp0"},
    {HostDevice::kPrinter2, "/dev/lp1", "/dev/lp1"},
    {HostDevice::kPrinter3, "/dev/lp2", "/dev/lp2"},
};

// A directory of the machine under test, and its platform. Names are
// relative to the directory and use '/' between components.
class ContractScene {
 public:
  virtual ~ContractScene() = default;

  virtual Platform& os() = 0;
  // The host path of a name in the scene, as the platform takes it.
  virtual std::string Path(const std::string& name) = 0;
  // The scene's directory as components after the root of drive C:, each
  // with its host spelling.
  virtual std::vector<PathComponent> Directory() = 0;

  // Whether the machine's file names ignore letter case, so that a host
  // path may name an entry in another case than the entry has.
  virtual bool NamesIgnoreCase() { return false; }
  // Whether the machine keeps device names of its own that DOS has not
  // (Windows: COM5, LPT9, CONIN$, ...), which no file may take.
  virtual bool ReservesDeviceNames() { return false; }

  virtual void AddDirectory(const std::string& name) = 0;
  virtual void AddFile(const std::string& name, const std::string& content) = 0;
  // A symbolic link and a hard link to a file. AddSymbolicLink is false
  // where the machine cannot make a symbolic link that its platform follows.
  virtual bool AddSymbolicLink(const std::string& name, const std::string& target) = 0;
  virtual void AddHardLink(const std::string& name, const std::string& target) = 0;
  // The file's permissions grant write to nobody.
  virtual void SetReadOnly(const std::string& name) = 0;
  // Files in the scene may grow by at most this many bytes from now on;
  // false where the machine cannot be made to run out of room.
  virtual bool LimitRoom(std::size_t bytes) = 0;
  // The bytes of a file, or nullopt.
  virtual std::optional<std::string> Content(const std::string& name) = 0;

  // A name that links to nothing; false where the machine cannot make a
  // link that its platform follows.
  virtual bool AddDanglingLink(const std::string& name) = 0;
  // The directory refuses new files, or refuses its listing, to the process
  // under test; false where the machine cannot make it so.
  virtual bool RefuseNewFiles(const std::string& directory) = 0;
  virtual bool RefuseListing(const std::string& directory) = 0;
  // Makes the scene's directory the current directory of drive C: for the
  // scene's life.
  virtual void EnterDirectory() = 0;
  // Where each device is on this machine.
  virtual std::span<const DeviceHostPaths> Devices() = 0;
};

struct ContractTarget {
  std::string name;  // a test name part: letters and digits only
  std::function<std::unique_ptr<ContractScene>()> make;
};

inline void PrintTo(const ContractTarget& target, std::ostream* out) {
  *out << target.name;
}

class PlatformContract : public ::testing::TestWithParam<ContractTarget> {
 protected:
  void SetUp() override { scene_ = GetParam().make(); }
  ContractScene& scene() { return *scene_; }
  Platform& os() { return scene_->os(); }

 private:
  std::unique_ptr<ContractScene> scene_;
};

// The name of an instantiation's tests: the target's name.
inline std::string ContractTargetName(const ::testing::TestParamInfo<ContractTarget>& info) {
  return info.param.name;
}

}  // namespace brindlex::platform

#endif  // BRINDLEX_TESTKIT_CONTRACT_PLATFORM_CONTRACT_H_
