// SPDX-License-Identifier: MIT
#include "platform/posix/platform.h"

#include <dirent.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>

#include "platform/posix/retry.h"
#include "platform/unix_host.h"

namespace brindlex::platform::posix {
namespace {

// The directories of the host, for the lookup of a name's letter case.
class Directories final : public DirectoryReader {
 public:
  // lstat() looks at the entry itself, so a symbolic link whose target is missing still counts as
  // existing. A failed call, such as one refused the search of a parent directory, counts as no
  // entry.
  bool EntryExists(const std::string& path) override {
    struct stat status {};
    return RetryInterrupted([&] { return lstat(path.c_str(), &status); }) == 0;
  }

  Condition ListDirectory(const std::string& directory, std::vector<std::string>* names) override {
    DIR* dir = RetryInterrupted([&] { return opendir(directory.c_str()); });
    if (dir == nullptr) return DirectoryReadCondition(errno, false);
    // Cleared only once the directory is open: a failed opendir() leaves the caller's list as it
    // was, while a failed readdir() leaves the names read so far.
    names->clear();
    int error_number = 0;
    for (;;) {
      const dirent* entry = RetryInterrupted([&] { return readdir(dir); });
      if (entry == nullptr) {
        // readdir() gives null both at the end and on failure; errno alone tells them apart, zero
        // being the end. It is copied here because closedir() may change it.
        error_number = errno;
        break;
      }
      const std::string_view name(entry->d_name);
      if (name != "." && name != "..") names->emplace_back(name);
    }
    closedir(dir);
    return error_number == 0 ? Condition::kOk : DirectoryReadCondition(error_number, true);
  }
};

// The process's current directory, as an absolute host path ("/srv/bbs").
Condition WorkingDirectory(std::string* host_path) {
  // A buffer that grows: getcwd(NULL, 0) aborts inside the C library on
  // some failures instead of reporting them.
  constexpr std::size_t kLargestPath = std::size_t{1} << 20;
  std::string buffer(256, '\0');
  while (RetryInterrupted([&] { return getcwd(buffer.data(), buffer.size()); }) == nullptr) {
    // Only ERANGE, a buffer too small, earns another round: a path of 300 bytes fails at 256 and
    // fits at 512. A removed current directory fails with ENOENT and ends at once; growth stops
    // after a try at 2^20 bytes.
    if (errno != ERANGE || buffer.size() >= kLargestPath) return Condition::kDeviceUnavailable;
    buffer.resize(buffer.size() * 2);
  }
  *host_path = buffer.c_str();
  return Condition::kOk;
}

}  // namespace

Condition PosixPlatform::CurrentDrive(Drive* drive) {
  *drive = 'C';
  return Condition::kOk;
}

Condition PosixPlatform::QueryDrive(Drive drive) {
  if (drive != 'C') return Condition::kDeviceUnavailable;
  struct statvfs status {};
  return RetryInterrupted([&] { return statvfs("/", &status); }) == 0
             ? Condition::kOk
             : Condition::kDeviceUnavailable;
}

Condition PosixPlatform::CurrentDirectory(Drive drive, std::vector<HostName>* directories) {
  if (drive != 'C') return Condition::kDeviceUnavailable;
  std::string host_path;
  if (const Condition found = WorkingDirectory(&host_path); found != Condition::kOk) return found;
  *directories = DirectoriesOf(host_path);
  return Condition::kOk;
}

// Drive C: is the only drive.
Condition PosixPlatform::HostPath(Drive /*drive*/, std::span<const PathComponent> components,
                                  PathUse use, std::string* host_path) {
  Directories directories;
  // The search starts at the root, so an empty list of components gives "/" itself.
  return CaseSensitiveHostPath(directories, "/", components, use, host_path);
}

// A Linux file system gives no file a second, short name.
std::optional<std::string> PosixPlatform::ShortName(const std::string& /*host_path*/) {
  return std::nullopt;
}

std::string PosixPlatform::DevicePath(HostDevice device, Access /*access*/) {
  return UnixDevicePath(device);
}

}  // namespace brindlex::platform::posix
