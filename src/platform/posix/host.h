// The host mapping of the POSIX platform: drive C: is the root directory and
// the only drive, its current directory is the process's, and DOS names are
// looked up without regard to letter case.
#ifndef BRINDLEX_PLATFORM_POSIX_HOST_H_
#define BRINDLEX_PLATFORM_POSIX_HOST_H_

#include <span>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace brindlex::platform::posix {

Condition CurrentDrive(Drive* drive);
Condition QueryDrive(Drive drive);
Condition CurrentDirectory(Drive drive, std::vector<HostName>* directories);
Condition HostPath(std::span<const PathComponent> components, PathUse use, std::string* host_path);
std::string DevicePath(HostDevice device);

}  // namespace brindlex::platform::posix

#endif  // BRINDLEX_PLATFORM_POSIX_HOST_H_
