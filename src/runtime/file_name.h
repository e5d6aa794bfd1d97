// SPDX-License-Identifier: MIT
// ResolveFileName: a DOS file name completed to its full DOS path, and the
// host file it names.
#ifndef BRINDLEX_RUNTIME_FILE_NAME_H_
#define BRINDLEX_RUNTIME_FILE_NAME_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/ascii.h"
#include "platform/platform.h"
#include "runtime/call_site.h"
#include "runtime/condition_errors.h"

namespace brindlex {

struct ResolvedName {
  using Component = platform::PathComponent;
  // "C:\BBS\CALLERS.LOG": at most 129 bytes.
  std::string dos_path;
  platform::Drive drive = 'C';
  // The components after the root, in order; the last one is the file's.
  // Those that came from the current directory carry the host's spelling.
  std::vector<Component> components;
};

// Raises 64 "Bad file name" for a name that breaks the rules and 68 "Device
// unavailable" for a drive that does not exist or whose current directory
// is needed and cannot be determined. REQUIRES: name is not empty.
ResolvedName ResolveFileName(platform::Platform& os, std::string_view name,
                             CallSite site = CallSite());

// The host path of an existing file, as the platform finds it. When the
// platform cannot find it (a directory it must search cannot be read),
// raises the error of the open (kOpenForReading or kOpenForWriting) refused
// for that reason.
std::string HostPathForOpen(platform::Platform& os, const ResolvedName& name, RefusedCall open,
                            CallSite site = CallSite());

// The host path under which a missing file is created: the directories as
// HostPathForOpen finds them, the last component as written. A failure
// raises the error of a refused creation.
std::string HostPathForCreate(platform::Platform& os, const ResolvedName& name,
                              CallSite site = CallSite());

// The host device of a DOS reserved name (NUL, CON, AUX, COM1-4, PRN,
// LPT1-3, with any extension, in any case, in any directory), or nullopt.
std::optional<platform::HostDevice> ReservedDevice(const ResolvedName& name);

}  // namespace brindlex

#endif  // BRINDLEX_RUNTIME_FILE_NAME_H_
