// SPDX-License-Identifier: MIT
#include "runtime/file_name.h"

#include <array>
#include <cstddef>
#include <utility>

#include "runtime/condition_errors.h"
#include "runtime/run_time_error.h"

namespace brindlex {
namespace {

using platform::Condition;

// Completes a DOS name to a full path and a matching list of components, then asks the platform
// for the host file. ResolveFileName settles the drive first, starts the path at the root or the
// current directory, and feeds the remaining bytes one by one to PathBuilder, which shortens,
// capitalizes and checks them. Finish must come last, as it resolves a closing "." or "..".
// HostPathForOpen and HostPathForCreate work from that result, and ReservedDevice looks only at
// its last component. Platform refusals are raised as numbered errors and not returned.
constexpr std::size_t kMaxDosPath = 129;
constexpr std::size_t kMaxBase = 8;
constexpr std::size_t kMaxExtension = 3;

bool IsSeparator(char c) {
  return c == '\\' || c == '/';
}

std::string Capitals(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = Capital(c);
  return out;
}

// A colon is refused here, so the only one a name may hold is that of the drive prefix, which
// ResolveFileName strips beforehand. The cast keeps bytes from 0x80 up from comparing as negative,
// and so below 0x20, where char is signed.
bool IsForbidden(char c) {
  if (static_cast<unsigned char>(c) < 0x20) return true;
  switch (c) {
    case '"':
    case '+':
    case ',':
    case ':':
    case ';':
    case '<':
    case '=':
    case '>':
    case '[':
    case ']':
    case '|': return true;
    default: return false;
  }
}

// Builds the DOS path one byte at a time, keeping `components` in step with
// it. The last component is the one being added to; it may be empty (the
// path then ends in a separator).
class PathBuilder {
 public:
  PathBuilder(platform::Drive drive, CallSite site) : site_(site) {
    name_.drive = drive;
    name_.dos_path = {drive, ':'};
  }

  // The current directory of the drive, then an empty component for the
  // name's first one.
  void PutCurrentDirectory(const std::vector<platform::HostName>& directories) {
    Put('\\');
    for (const platform::HostName& directory : directories) {
      // These bytes go through Put and not Add, so the name rules are not applied to them, but the
      // length limit is. For the directory BBS on drive C the path becomes "C:\BBS\", with BBS
      // starting at 3 and the empty component at 7.
      name_.components.push_back({Capitals(directory.dos), directory.dos, directory.host});
      starts_.push_back(name_.dos_path.size());
      for (char c : directory.dos) Put(Capital(c));
      Put('\\');
    }
    StartComponent();
  }

  void PutRoot(char separator) {
    Put(separator);
    StartComponent();
  }

  // Takes the next byte of the name, steered by the flags and lengths of the current component.
  // "CallerList" becomes "CALLERLI.ST": the ninth byte finds the base full and puts a point in
  // front of itself.
  void Add(char c) {
    if (IsForbidden(c)) Raise(ErrorCode::kBadFileName, site_);
    if (IsSeparator(c)) {
      EndComponent(c);
      return;
    }
    // Set by a point at the start of a component, so ".TXT" is refused at its T and "..." at its
    // third point.
    if (points_only_) {
      // A component of points may only grow to "..".
      if (c != '.' || Current().dos.size() == 2) Raise(ErrorCode::kBadFileName, site_);
      Append(c, c);
      return;
    }
    if (c == '.') {
      if (Current().dos.empty()) {
        points_only_ = true;
      } else if (has_point_) {
        Raise(ErrorCode::kBadFileName, site_);
      } else {
        has_point_ = true;
      }
      Append('.', '.');
      return;
    }
    // The inserted point counts as the component's only one, so a point written later in the same
    // component is refused.
    if (!has_point_ && base_length_ == kMaxBase) {
      Append('.', '.');
      has_point_ = true;
    }
    if (has_point_) {
      // Surplus extension bytes are dropped without an error, as in "REPORT.HTML", which becomes
      // "REPORT.HTM". They have already passed the check for forbidden characters.
      if (extension_length_ == kMaxExtension) return;
      ++extension_length_;
    } else {
      ++base_length_;
    }
    // The DOS side gets the capital, while the written side keeps the letter case of the name.
    Append(Capital(c), c);
  }

  ResolvedName Finish() {
    // A separator resolves points in the middle of a name; this covers a name that ends in them,
    // such as "C:\A\..", which becomes "C:\".
    ResolvePoints();
    return std::move(name_);
  }

 private:
  ResolvedName::Component& Current() { return name_.components.back(); }

  void Put(char c) {
    // Tested before the byte is added, so a path of exactly 129 bytes passes. Separators and the
    // drive prefix count too.
    if (name_.dos_path.size() == kMaxDosPath) Raise(ErrorCode::kBadFileName, site_);
    name_.dos_path.push_back(c);
  }

  void Append(char dos, char written) {
    Put(dos);
    Current().dos.push_back(dos);
    Current().written.push_back(written);
  }

  void StartComponent() {
    name_.components.push_back({});
    // starts_ gets one entry for each component, and both must be pushed and popped together, or
    // ResolvePoints would cut the path at the wrong place.
    starts_.push_back(name_.dos_path.size());
    points_only_ = false;
    has_point_ = false;
    base_length_ = 0;
    extension_length_ = 0;
  }

  // Drops a "." component, or resolves a ".." one together with the
  // component before it; an empty current component follows the separator
  // that is left at the end.
  void ResolvePoints() {
    if (!points_only_) return;
    // Has to be read before the component is popped below.
    const bool up = Current().dos.size() == 2;
    std::size_t keep = starts_.back();
    name_.components.pop_back();
    starts_.pop_back();
    if (up) {
      // Only the points themselves were there, so ".." stood directly after the root and has no
      // parent to go up to.
      if (name_.components.empty()) Raise(ErrorCode::kBadFileName, site_);
      keep = starts_.back();
      name_.components.pop_back();
      starts_.pop_back();
    }
    // Cutting comes before StartComponent, which records the path's length as the new start. For
    // "C:\BBS\.." the points start at 7 and BBS at 3, so the path is cut back to "C:\".
    name_.dos_path.resize(keep);
    StartComponent();
  }

  void EndComponent(char separator) {
    if (points_only_) {
      // The separator is not added, because the shortened path already ends in one.
      ResolvePoints();
      return;
    }
    // A doubled separator adds nothing: the path never holds an empty component
    // between two separators.
    if (Current().dos.empty()) return;
    Put(separator);
    StartComponent();
  }

  CallSite site_;
  ResolvedName name_;
  std::vector<std::size_t> starts_;  // where each component begins in dos_path
  // These four describe the current component only, and StartComponent resets them together.
  bool points_only_ = false;
  bool has_point_ = false;
  std::size_t base_length_ = 0;
  std::size_t extension_length_ = 0;
};

struct ReservedName {
  std::string_view base;
  platform::HostDevice device;
};

// The whole base is compared, so the order of the rows is free. AUX shares its device with COM1,
// and PRN with LPT1.
constexpr std::array<ReservedName, 11> kReservedNames = {{
    {"NUL", platform::HostDevice::kNull},
    {"CON", platform::HostDevice::kConsole},
    {"AUX", platform::HostDevice::kSerial1},
    {"COM1", platform::HostDevice::kSerial1},
    {"COM2", platform::HostDevice::kSerial2},
    {"COM3", platform::HostDevice::kSerial3},
    {"COM4", platform::HostDevice::kSerial4},
    {"PRN", platform::HostDevice::kPrinter1},
    {"LPT1", platform::HostDevice::kPrinter1},
    {"LPT2", platform::HostDevice::kPrinter2},
    {"LPT3", platform::HostDevice::kPrinter3},
}};

// The host path the platform finds for this use; when it finds none, the
// error of the refused call.
std::string HostPathOf(platform::Platform& os, const ResolvedName& name, platform::PathUse use,
                       RefusedCall refused, CallSite site) {
  std::string host_path;
  if (const Condition found = os.HostPath(name.drive, name.components, use, &host_path);
      found != Condition::kOk) {
    // The false selects the disk file's error, as a host path is looked up for a file.
    RaiseRefusal(refused, found, false, site);
  }
  return host_path;
}

}  // namespace

ResolvedName ResolveFileName(platform::Platform& os, std::string_view name, CallSite site) {
  std::string_view rest = name;
  platform::Drive drive = 0;
  // A bare "A:" is accepted here and leaves rest empty, which leads to the current directory of A
  // with an empty last component.
  if (rest.size() >= 2 && rest[1] == ':') {
    drive = Capital(rest[0]);
    if (drive < 'A' || drive > 'Z') Raise(ErrorCode::kDeviceUnavailable, site);
    rest.remove_prefix(2);
  } else if (const Condition current = os.CurrentDrive(&drive); current != Condition::kOk) {
    RaiseRefusal(RefusedCall::kDriveQuery, current, false, site);
  }
  // Done for a written drive and for the current one alike, before any path is built.
  if (const Condition exists = os.QueryDrive(drive); exists != Condition::kOk) {
    RaiseRefusal(RefusedCall::kDriveQuery, exists, false, site);
  }

  PathBuilder path(drive, site);
  // A name that starts at the root does not ask for the current directory, so a failure to
  // determine it cannot refuse such a name.
  if (!rest.empty() && IsSeparator(rest.front())) {
    path.PutRoot(rest.front());
    rest.remove_prefix(1);
  } else {
    std::vector<platform::HostName> directories;
    if (const Condition current = os.CurrentDirectory(drive, &directories);
        current != Condition::kOk) {
      RaiseRefusal(RefusedCall::kCurrentDirectory, current, false, site);
    }
    path.PutCurrentDirectory(directories);
  }
  for (char c : rest) path.Add(c);
  return path.Finish();
}

std::string HostPathForOpen(platform::Platform& os, const ResolvedName& name, RefusedCall open,
                            CallSite site) {
  return HostPathOf(os, name, platform::PathUse::kOpen, open, site);
}

std::string HostPathForCreate(platform::Platform& os, const ResolvedName& name, CallSite site) {
  return HostPathOf(os, name, platform::PathUse::kCreate, RefusedCall::kCreate, site);
}

std::optional<platform::HostDevice> ReservedDevice(const ResolvedName& name) {
  // Guards the call of back() below, which needs at least one component.
  if (name.components.empty()) return std::nullopt;
  const std::string_view file = name.components.back().dos;
  // Without a point, find gives npos and the whole name is the base. "lpt1.txt" was capitalized by
  // PathBuilder, so its base is LPT1 and it names the printer.
  const std::string_view base = file.substr(0, file.find('.'));
  for (const ReservedName& reserved : kReservedNames) {
    if (base == reserved.base) return reserved.device;
  }
  return std::nullopt;
}

}  // namespace brindlex
