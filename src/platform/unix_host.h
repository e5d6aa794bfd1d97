// SPDX-License-Identifier: MIT
// A host of the Unix kind, whose file names tell letter case apart, whose
// directories are separated by '/' and whose devices are in /dev: the lookup
// that finds which entry a DOS component names, the directories of a path,
// and where the devices are. Shared by the POSIX platform and the fake, so
// that they agree on it; the Windows program has none of it.
#ifndef BRINDLEX_PLATFORM_UNIX_HOST_H_
#define BRINDLEX_PLATFORM_UNIX_HOST_H_

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace brindlex::platform {

// What the lookup asks of the host's directories.
class DirectoryReader {
 public:
  virtual ~DirectoryReader() = default;
  // Whether an entry of exactly this spelling exists (a dangling link too).
  virtual bool EntryExists(const std::string& path) = 0;
  // The names in a directory, "." and ".." left out, in no set order.
  // kPathNotFound when the directory does not exist or is no directory; any
  // other failure is the reason it cannot be read.
  virtual Condition ListDirectory(const std::string& directory,
                                  std::vector<std::string>* names) = 0;

 protected:
  DirectoryReader() = default;
  DirectoryReader(const DirectoryReader&) = default;
  DirectoryReader& operator=(const DirectoryReader&) = default;
};

// Platform::HostPath for a drive whose root is the host directory root
// (ending in '/'). A component without a host spelling is looked up in its
// host directory: an entry spelt exactly as the name was written wins, then
// one spelt exactly as the DOS path has it, then the first entry, in byte
// order, that equals it when ASCII letters are compared without case; with
// no match (or no such directory) it keeps its written spelling. For kCreate
// the last component is always as written. Trailing points and spaces are
// dropped first (HostSpelling); a component of nothing else is kBadName. A
// directory that cannot be read fails the whole lookup with its condition.
Condition CaseSensitiveHostPath(DirectoryReader& directories, const std::string& root,
                                std::span<const PathComponent> components, PathUse use,
                                std::string* host_path);

// The directories of an absolute host path ("/srv/bbs": "srv", "bbs"), each
// shown in the DOS path as the host spells it.
std::vector<HostName> DirectoriesOf(std::string_view host_path);

// Where the host devices are: /dev/null, /dev/tty, /dev/ttyS0 to /dev/ttyS3
// and /dev/lp0 to /dev/lp2.
std::string UnixDevicePath(HostDevice device);

}  // namespace brindlex::platform

#endif  // BRINDLEX_PLATFORM_UNIX_HOST_H_
