// The POSIX platform's host mapping: drive C:, the current directory, host
// paths and identities.
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/posix/testing.h"

namespace brindlex::platform {
namespace {

using testing::WriteFileBytes;

// The components of an absolute host path, with their host spelling.
std::vector<PathComponent> HostComponents(const std::string& path) {
  std::vector<PathComponent> components;
  std::size_t begin = 1;
  while (begin <= path.size()) {
    std::size_t end = path.find('/', begin);
    if (end == std::string::npos) end = path.size();
    if (end > begin) {
      const std::string name = path.substr(begin, end - begin);
      components.push_back(PathComponent{name, name, name});
    }
    begin = end + 1;
  }
  return components;
}

TEST_F(PosixPlatformTest, HostPathFindsEntriesWhateverTheirCase) {
  WriteFileBytes(dir_ / "a.txt", "");
  WriteFileBytes(dir_ / "B.TXT", "");
  ASSERT_EQ(symlink("nowhere", (dir_ / "dangling").c_str()), 0);
  struct Case {
    const char* dos;
    const char* written;
    PathUse use;
    const char* found;
  } const cases[] = {
      {"A.TXT", "A.TXT", PathUse::kOpen, "a.txt"},
      {"B.TXT", "b.txt", PathUse::kOpen, "B.TXT"},
      {"B.TXT", "b.txt", PathUse::kCreate, "b.txt"},
      {"DANGLING", "dangling", PathUse::kOpen, "dangling"},
      {"NEW.TXT", "New.txt", PathUse::kOpen, "New.txt"},
  };
  for (const Case& c : cases) {
    std::vector<PathComponent> components = HostComponents(dir_.path());
    components.push_back(PathComponent{c.dos, c.written, std::nullopt});
    std::string host_path;
    EXPECT_EQ(Name(os_->HostPath('C', components, c.use, &host_path)), "kOk") << c.written;
    EXPECT_EQ(host_path, dir_ / c.found) << c.written;
  }
}

TEST_F(PosixPlatformTest, LinksShareTheIdentityOfTheirTarget) {
  WriteFileBytes(dir_ / "target", "t");
  WriteFileBytes(dir_ / "other", "o");
  ASSERT_EQ(symlink((dir_ / "target").c_str(), (dir_ / "soft").c_str()), 0);
  ASSERT_EQ(link((dir_ / "target").c_str(), (dir_ / "hard").c_str()), 0);
  ASSERT_EQ(symlink("nowhere", (dir_ / "dangling").c_str()), 0);
  FileIdentity target, soft, hard, other;
  ASSERT_EQ(Name(os_->Identify(dir_ / "target", &target)), "kOk");
  ASSERT_EQ(Name(os_->Identify(dir_ / "soft", &soft)), "kOk");
  ASSERT_EQ(Name(os_->Identify(dir_ / "hard", &hard)), "kOk");
  ASSERT_EQ(Name(os_->Identify(dir_ / "other", &other)), "kOk");
  EXPECT_EQ(soft, target);
  EXPECT_EQ(hard, target);
  EXPECT_NE(other, target);
  EXPECT_NE(Name(os_->Identify(dir_ / "dangling", &other)), "kOk");

  OpenedFile file;
  ASSERT_EQ(Name(os_->OpenForReading(dir_ / "soft", &file)), "kOk");
  EXPECT_EQ(file.identity, target);
  os_->Close(file.handle);
}

TEST_F(PosixPlatformTest, CurrentDirectoryIsGoneWhenRemoved) {
  const std::string inner = dir_ / "cwd";
  ASSERT_EQ(mkdir(inner.c_str(), 0777), 0);
  char* real = realpath(inner.c_str(), nullptr);
  ASSERT_NE(real, nullptr);
  std::vector<HostName> expected;
  for (const PathComponent& component : HostComponents(real)) {
    expected.push_back(HostName{*component.host, component.written});
  }
  free(real);
  // 1: wrong directory, 2: a removed directory still reported.
  const int status = InChild([&] {
    auto os = NewPlatform();
    if (chdir(inner.c_str()) != 0) return 100;
    std::vector<HostName> directories;
    if (os->CurrentDirectory('C', &directories) != Condition::kOk || directories != expected) {
      return 1;
    }
    if (rmdir(inner.c_str()) != 0) return 101;
    if (os->CurrentDirectory('C', &directories) != Condition::kDeviceUnavailable) return 2;
    return 0;
  });
  EXPECT_EQ(status, 0);
}

TEST_F(PosixPlatformTest, CurrentDirectoryOfAnyLength) {
  // Longer than any first guess at its length: 20 levels of 100 bytes.
  std::string deep = dir_.path();
  for (int level = 0; level < 20; ++level) {
    deep += "/" + std::string(99, 'a') + static_cast<char>('a' + level);
    ASSERT_EQ(mkdir(deep.c_str(), 0777), 0);
  }
  char* real = realpath(deep.c_str(), nullptr);
  ASSERT_NE(real, nullptr);
  std::vector<HostName> expected;
  for (const PathComponent& component : HostComponents(real)) {
    expected.push_back(HostName{*component.host, component.written});
  }
  free(real);
  EXPECT_EQ(InChild([&] {
              auto os = NewPlatform();
              if (chdir(deep.c_str()) != 0) return 100;
              std::vector<HostName> directories;
              return os->CurrentDirectory('C', &directories) == Condition::kOk &&
                             directories == expected
                         ? 0
                         : 1;
            }),
            0);
}

TEST_F(PosixPlatformTest, DriveCIsTheRootAndTheOnlyDrive) {
  Drive drive = 0;
  ASSERT_EQ(Name(os_->CurrentDrive(&drive)), "kOk");
  EXPECT_EQ(drive, 'C');
  EXPECT_EQ(Name(os_->QueryDrive('C')), "kOk");
  std::vector<HostName> directories;
  for (const Drive other : {'A', 'D', 'Z'}) {
    EXPECT_EQ(Name(os_->QueryDrive(other)), "kDeviceUnavailable") << other;
    EXPECT_EQ(Name(os_->CurrentDirectory(other, &directories)), "kDeviceUnavailable") << other;
  }
  std::string root;
  EXPECT_EQ(Name(os_->HostPath('C', {}, PathUse::kOpen, &root)), "kOk");
  EXPECT_EQ(root, "/");
}

}  // namespace
}  // namespace brindlex::platform
