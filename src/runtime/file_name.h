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

// Which name rule refused a name (error 64), for an account of it.
enum class NameRule {
  kNone,
  kForbiddenByte,  // a byte below 0x20, or one of " + , : ; < = > [ ] |
  kLongBase,       // more than 8 bytes before its point: the point put in after the
                   // eighth makes the name's own point a second one
  kSecondPoint,    // a second point in a component
  kLeadingPoints,  // a component that begins with points and goes on with other bytes
  kAboveRoot,      // ".." above the root
  kTooLong,        // a path of more than 129 bytes
};

// One component of a name as the rules took it.
struct ComponentAccount {
  std::string written;         // its bytes in the name, from separator to separator
  std::string dos;             // what the rules made of them, as far as they came
  bool point_put_in = false;   // a ninth byte before any point: a point went in before it
  bool extension_cut = false;  // bytes after the extension's third were dropped
  bool last = false;           // no separator follows it in the name
  std::size_t index = 0;       // its place among the path's components
};

// What the name rules did with a name.
struct NameAccount {
  NameRule broken = NameRule::kNone;
  char byte = 0;                     // kForbiddenByte: the byte
  std::size_t length = 0;            // kTooLong: the path's bytes, counted on past the limit
  std::size_t directory_length = 0;  // of them, the drive's and its current directory's
  ComponentAccount at;               // not kNone: the component the rule refused
  // The name's components that the 8.3 rules changed and that stayed in the path.
  std::vector<ComponentAccount> changed;
  // The path as ResolveFileName returns it; when a rule broke, as far as it
  // was built before the refused component.
  ResolvedName resolved;
};

// The account of ResolveFileName, raising nothing: nullopt where it raises
// 68 (the drive or its current directory cannot be had). REQUIRES: name is
// not empty.
std::optional<NameAccount> AccountOfName(platform::Platform& os, std::string_view name);

// The first component that the host cannot hold (HostPath reports kBadName
// for the path up to it); nullopt when there is none.
std::optional<std::size_t> HostRefusedComponent(platform::Platform& os, const ResolvedName& name);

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
// Spaces before the point do not count: DOS fills a name with spaces, so
// "NUL " is NUL, as it is for DOS.
std::optional<platform::HostDevice> ReservedDevice(const ResolvedName& name);

}  // namespace brindlex

#endif  // BRINDLEX_RUNTIME_FILE_NAME_H_
