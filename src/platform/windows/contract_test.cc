// SPDX-License-Identifier: MIT
// The platform contract on Windows: a scene in a temporary folder of drive C:.
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "support/test_support.h"
#include "testkit/contract/platform_contract.h"

namespace brindlex::platform {
namespace {

// Works on its own copy, so "C:/t/a" comes back as "C:\t\a". The separator matters to the
// platform: SystemPath adds its "\\?\" prefix only when a backslash follows the colon, and
// OpenExisting takes a path without that prefix for a device.
std::string Backslashed(std::string path) {
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  return path;
}

// Each scene owns a temporary folder and a platform of its own; the names given to its functions
// are relative to that folder. The functions that return false change nothing on the disk.
class WindowsScene final : public ContractScene {
 public:
  WindowsScene() : os_(NewPlatform()) {}
  // The body runs before the members are destroyed, so the process has left the folder by the time
  // dir_ goes; Windows does not remove a directory that is some process's current one.
  ~WindowsScene() override {
    if (!saved_directory_.empty()) SetCurrentDirectoryW(saved_directory_.c_str());
  }
  WindowsScene(const WindowsScene&) = delete;
  WindowsScene& operator=(const WindowsScene&) = delete;

  Platform& os() override { return *os_; }
  std::string Path(const std::string& name) override { return Backslashed(dir_ / name); }
  std::vector<PathComponent> Directory() override {
    std::vector<PathComponent> components;
    // relative_path() drops the drive and the root: "C:\Temp\x" gives "Temp" and "x".
    for (const std::filesystem::path& part : std::filesystem::path(dir_.path()).relative_path()) {
      components.push_back(PathComponent{part.string(), part.string(), part.string()});
    }
    return components;
  }
  bool NamesIgnoreCase() override { return true; }
  bool ReservesDeviceNames() override { return true; }
  void AddDirectory(const std::string& name) override {
    std::filesystem::create_directories(dir_ / name);
  }
  void AddFile(const std::string& name, const std::string& content) override {
    std::filesystem::create_directories(std::filesystem::path(dir_ / name).parent_path());
    testing::WriteFileBytes(dir_ / name, content);
  }
  // The symbolic links that wine makes are not followed by wine itself.
  bool AddSymbolicLink(const std::string& /*name*/, const std::string& /*target*/) override {
    return false;
  }
  void AddHardLink(const std::string& name, const std::string& target) override {
    // The standard library takes the existing file first and the new link second, the reverse of
    // this function's parameters.
    std::filesystem::create_hard_link(dir_ / target, dir_ / name);
  }
  void SetReadOnly(const std::string& name) override {
    const std::wstring path = std::filesystem::path(dir_ / name).wstring();
    // The flag is added to the attributes already there. OpenExisting and ProbeWriting answer
    // kAccessDenied because of it.
    SetFileAttributesW(path.c_str(), GetFileAttributesW(path.c_str()) | FILE_ATTRIBUTE_READONLY);
  }
  // Running out of room needs a small drive: the end-to-end tests have one.
  bool LimitRoom(std::size_t /*bytes*/) override { return false; }
  std::optional<std::string> Content(const std::string& name) override {
    // Binary, so that CR LF and a 1Ah byte are read as stored. An empty file gives an empty
    // string, a missing one nullopt.
    std::ifstream in(dir_ / name, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // As for AddSymbolicLink: wine does not follow the links it makes.
  bool AddDanglingLink(const std::string& /*name*/) override { return false; }
  // Wine keeps no permissions of a folder.
  bool RefuseNewFiles(const std::string& /*directory*/) override { return false; }
  bool RefuseListing(const std::string& /*directory*/) override { return false; }
  void EnterDirectory() override {
    // Only the first call saves, or a second would record the scene's own folder as the one to
    // return to.
    if (saved_directory_.empty()) saved_directory_ = std::filesystem::current_path().wstring();
    SetCurrentDirectoryW(std::filesystem::path(dir_.path()).wstring().c_str());
  }
  std::span<const DeviceHostPaths> Devices() override { return kDevices; }

 private:
  // The two paths differ only for the console, as in DevicePath: CONIN$ to read, CONOUT$
  // otherwise.
  static constexpr DeviceHostPaths kDevices[] = {
      {HostDevice::kNull, "\\\\.\\NUL", "\\\\.\\NUL"},
      {HostDevice::kConsole, "CONIN$", "CONOUT$"},
      {HostDevice::kSerial1, "\\\\.\\COM1", "\\\\.\\COM1"},
      {HostDevice::kSerial2, "\\\\.\\COM2", "\\\\.\\COM2"},
      {HostDevice::kSerial3, "\\\\.\\COM3", "\\\\.\\COM3"},
      {HostDevice::kSerial4, "\\\\.\\COM4", "\\\\.\\COM4"},
      {HostDevice::kPrinter1, "\\\\.\\LPT1", "\\\\.\\LPT1"},
      {HostDevice::kPrinter2, "\\\\.\\LPT2", "\\\\.\\LPT2"},
      {HostDevice::kPrinter3, "\\\\.\\LPT3", "\\\\.\\LPT3"},
  };

  // Declared before os_ and so destroyed after it: the platform goes before the folder its files
  // are in.
  testing::TempDir dir_;
  std::unique_ptr<Platform> os_;
  std::wstring saved_directory_;
};

INSTANTIATE_TEST_SUITE_P(Windows, PlatformContract,
                         ::testing::Values(ContractTarget{
                             "Windows", [] { return std::make_unique<WindowsScene>(); }}),
                         ContractTargetName);

}  // namespace
}  // namespace brindlex::platform
