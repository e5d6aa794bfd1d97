// SPDX-License-Identifier: MIT
// The platform contract on this system: a scene in a temporary directory,
// where permission bits bind the test as they bind any user, root too.
#include <fcntl.h>
#include <linux/fs.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "support/test_support.h"
#include "testkit/contract/platform_contract.h"
#include "testkit/posix/testing.h"

namespace brindlex::platform {
namespace {

// Sets or clears a directory's immutable attribute; false when it cannot.
bool SetImmutable(const std::string& directory, bool immutable) {
  const int fd = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  int flags = 0;
  bool set = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  if (set) {
    flags = immutable ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
    set = ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  }
  close(fd);
  return set;
}

class PosixScene final : public ContractScene {
 public:
  // The file-size limit's signal is put back to its default first, so that
  // a full disk shows the platform making it harmless, whatever the test
  // process inherited.
  PosixScene() : os_((signal(SIGXFSZ, SIG_DFL), NewPlatform())) {}
  PosixScene(const PosixScene&) = delete;
  PosixScene& operator=(const PosixScene&) = delete;

  ~PosixScene() override {
    if (limited_) setrlimit(RLIMIT_FSIZE, &saved_limit_);
    if (!saved_directory_.empty() && chdir(saved_directory_.c_str()) != 0) {
      ADD_FAILURE() << "the current directory cannot be restored";
    }
    // What the scene closed is opened again, so that it can be removed.
    for (const std::string& directory : immutable_) SetImmutable(directory, false);
    for (const std::string& directory : closed_) chmod(directory.c_str(), 0700);
  }

  Platform& os() override { return *os_; }
  std::string Path(const std::string& name) override { return dir_ / name; }
  std::vector<PathComponent> Directory() override {
    std::vector<PathComponent> components;
    for (const std::filesystem::path& part : std::filesystem::path(dir_.path()).relative_path()) {
      components.push_back(PathComponent{part.string(), part.string(), part.string()});
    }
    return components;
  }
  void AddDirectory(const std::string& name) override {
    std::filesystem::create_directories(Path(name));
  }
  void AddFile(const std::string& name, const std::string& content) override {
    std::filesystem::create_directories(std::filesystem::path(Path(name)).parent_path());
    testing::WriteFileBytes(Path(name), content);
  }
  bool AddSymbolicLink(const std::string& name, const std::string& target) override {
    std::filesystem::create_symlink(Path(target), Path(name));
    return true;
  }
  void AddHardLink(const std::string& name, const std::string& target) override {
    std::filesystem::create_hard_link(Path(target), Path(name));
  }
  void SetReadOnly(const std::string& name) override {
    std::filesystem::permissions(Path(name),
                                 std::filesystem::perms::owner_write |
                                     std::filesystem::perms::group_write |
                                     std::filesystem::perms::others_write,
                                 std::filesystem::perm_options::remove);
  }
  // A file-size limit: the one way to run out of room that needs no
  // privilege. It binds files that are empty now to the given size; the
  // platform has made the limit's signal harmless.
  bool LimitRoom(std::size_t bytes) override {
    if (getrlimit(RLIMIT_FSIZE, &saved_limit_) != 0) return false;
    rlimit limit = saved_limit_;
    limit.rlim_cur = static_cast<rlim_t>(bytes);
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return false;
    limited_ = true;
    return true;
  }
  std::optional<std::string> Content(const std::string& name) override {
    std::ifstream in(Path(name), std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  bool AddDanglingLink(const std::string& name) override {
    std::filesystem::create_symlink(Path("nowhere"), Path(name));
    return true;
  }
  // Root's power over permission bits is set aside for the scene, so these
  // bind root as well. But access(), which the probe asks, answers for the
  // real user, and root's real power cannot be set aside in this process:
  // there the directory is made immutable instead, which refuses new files
  // to every user and to access() alike.
  bool RefuseNewFiles(const std::string& directory) override {
    if (!Close(directory, 0555)) return false;
    if (access(Path(directory).c_str(), W_OK) != 0) return true;
    if (!SetImmutable(Path(directory), true)) return false;
    immutable_.push_back(Path(directory));
    return true;
  }
  bool RefuseListing(const std::string& directory) override { return Close(directory, 0333); }
  void EnterDirectory() override {
    if (saved_directory_.empty()) saved_directory_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_.path());
  }
  std::span<const DeviceHostPaths> Devices() override { return kUnixDevices; }

 private:
  bool Close(const std::string& directory, mode_t mode) {
    if (!bind_.bound()) return false;
    closed_.push_back(Path(directory));
    return chmod(Path(directory).c_str(), mode) == 0;
  }

  testing::TempDir dir_;
  // Declared after dir_: the power comes back before the directory goes.
  PermissionBitsBind bind_;
  std::unique_ptr<Platform> os_;
  rlimit saved_limit_{};
  bool limited_ = false;
  std::string saved_directory_;
  std::vector<std::string> closed_;
  std::vector<std::string> immutable_;
};

INSTANTIATE_TEST_SUITE_P(Posix, PlatformContract,
                         ::testing::Values(ContractTarget{
                             "Posix", [] { return std::make_unique<PosixScene>(); }}),
                         ContractTargetName);

}  // namespace
}  // namespace brindlex::platform
