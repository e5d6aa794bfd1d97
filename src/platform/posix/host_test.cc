// SPDX-License-Identifier: MIT
// The POSIX platform's host mapping beyond the platform contract: drive C:
// and a current directory that is removed or longer than any first guess.
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include "testkit/posix/testing.h"

namespace brindlex::platform {
namespace {

using testing::WriteFileBytes;

// The components of an absolute host path, with their host spelling.
std::vector<PathComponent> HostComponents(const std::string& path) {
  std::vector<PathComponent> components;
  // Starting at 1 skips the leading slash, and an empty stretch between slashes adds nothing:
  // "/srv/bbs" gives "srv" from 1 to 4 and "bbs" from 5 to 8, then begin is 9 and the loop ends;
  // "/" gives no components.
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

TEST_F(PosixPlatformTest, CurrentDirectoryIsGoneWhenRemoved) {
  const std::string inner = dir_ / "cwd";
  ASSERT_EQ(mkdir(inner.c_str(), 0777), 0);
  // getcwd() reports a path free of symbolic links, so the expected names come from the resolved
  // path; this must happen while the directory still exists. The buffer is realpath()'s own
  // allocation, hence the free() below.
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
    // The current directory belongs to the whole process, so only the child changes it. 100 and
    // 101 mark a failed setup step.
    if (chdir(inner.c_str()) != 0) return 100;
    std::vector<HostName> directories;
    if (os->CurrentDirectory('C', &directories) != Condition::kOk || directories != expected) {
      return 1;
    }
    // Linux lets a process remove the directory it stands in; getcwd() then fails with ENOENT, not
    // ERANGE, so the lookup gives up instead of growing its buffer.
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
    // Each name ends in its own letter, 'a' to 't', so a lost or swapped level shows. The 20
    // levels add 2020 bytes with their slashes, which takes the 256-byte buffer of
    // WorkingDirectory() through at least three doublings.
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
  // Starts as something other than 'C', so the letter checked below must come from the call.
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
  // No components name the root itself.
  EXPECT_EQ(Name(os_->HostPath('C', {}, PathUse::kOpen, &root)), "kOk");
  EXPECT_EQ(root, "/");
}

}  // namespace
}  // namespace brindlex::platform
