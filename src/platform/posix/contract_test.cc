// The platform contract on this system: a scene in a temporary directory.
#include <sys/resource.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/platform_contract.h"
#include "support/test_support.h"

namespace brindlex::platform {
namespace {

class PosixScene final : public ContractScene {
 public:
  PosixScene() : os_(NewPlatform()) {}

  ~PosixScene() override {
    if (limited_) setrlimit(RLIMIT_FSIZE, &saved_limit_);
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

 private:
  testing::TempDir dir_;
  std::unique_ptr<Platform> os_;
  rlimit saved_limit_{};
  bool limited_ = false;
};

INSTANTIATE_TEST_SUITE_P(Posix, PlatformContract,
                         ::testing::Values(ContractTarget{
                             "Posix", [] { return std::make_unique<PosixScene>(); }}),
                         ContractTargetName);

}  // namespace
}  // namespace brindlex::platform
