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
// path then ends in a separator). The first rule that refuses the name ends
// the building, with the account of it; only a path that grows past the
// limit is built on, so that its length can be told.
class PathBuilder {
 public:
  PathBuilder(platform::Drive drive, std::string_view name) : text_(name) {
    account_.resolved.drive = drive;
    account_.resolved.dos_path = {drive, ':'};
  }

  // The current directory of the drive, then an empty component for the
  // name's first one, which begins at `start` in the name.
  void PutCurrentDirectory(const std::vector<platform::HostName>& directories, std::size_t start) {
    Put('\\');
    for (const platform::HostName& directory : directories) {
      path().components.push_back({Capitals(directory.dos), directory.dos, directory.host});
      marks_.push_back({std::string_view::npos, path().dos_path.size()});
      for (char c : directory.dos) Put(Capital(c));
      Put('\\');
    }
    account_.directory_length = path().dos_path.size();
    StartComponent(start);
  }

  // The root, whose separator stands in the name just before `next`.
  void PutRoot(char separator, std::size_t next) {
    Put(separator);
    account_.directory_length = path().dos_path.size();
    StartComponent(next);
  }

  // Adds the name's bytes from `from` on.
  void AddFrom(std::size_t from) {
    for (std::size_t at = from; at < text_.size() && !stopped_; ++at) Add(text_[at], at);
    if (!stopped_) ResolvePoints(text_.size());
  }

  NameAccount Finish() {
    if (account_.broken == NameRule::kTooLong) account_.length = path().dos_path.size();
    if (account_.broken != NameRule::kNone && account_.broken != NameRule::kTooLong) {
      account_.at = AccountOf(marks_.size() - 1);
      path().components.pop_back();
      marks_.pop_back();
    }
    for (std::size_t i = 0; i < marks_.size(); ++i) {
      if (marks_[i].point_put_in || marks_[i].extension_cut) {
        account_.changed.push_back(AccountOf(i));
      }
    }
    return std::move(account_);
  }

 private:
  // Where a component of the name begins in it, and what the 8.3 rules did.
  struct ComponentMarks {
    std::size_t start = std::string_view::npos;  // npos: from the current directory
    std::size_t start_in_path = 0;
    bool point_put_in = false;
    bool extension_cut = false;
  };

  ResolvedName& path() { return account_.resolved; }
  ResolvedName::Component& Current() { return path().components.back(); }

  ComponentAccount AccountOf(std::size_t index) const {
    const ResolvedName::Component& component = account_.resolved.components[index];
    const ComponentMarks& marks = marks_[index];
    const std::size_t end = text_.find_first_of("\\/", marks.start);
    return {std::string(text_.substr(marks.start, end - marks.start)),
            component.dos,
            marks.point_put_in,
            marks.extension_cut,
            end == std::string_view::npos,
            index};
  }

  // The first refusal is the one the name gets; after a path too long,
  // its length is what was built up to here.
  void Refuse(NameRule rule, char byte = 0) {
    if (account_.broken == NameRule::kNone) {
      account_.broken = rule;
      account_.byte = byte;
    }
    stopped_ = true;
  }

  void Add(char c, std::size_t at) {
    if (IsForbidden(c)) return Refuse(NameRule::kForbiddenByte, c);
    if (IsSeparator(c)) return EndComponent(c, at + 1);
    if (points_only_) {
      // A component of points may only grow to "..".
      if (c != '.' || Current().dos.size() == 2) return Refuse(NameRule::kLeadingPoints);
      return Append(c, c);
    }
    if (c == '.') {
      if (Current().dos.empty()) {
        points_only_ = true;
      } else if (has_point_) {
        return Refuse(marks_.back().point_put_in ? NameRule::kLongBase : NameRule::kSecondPoint);
      } else {
        has_point_ = true;
      }
      return Append('.', '.');
    }
    if (!has_point_ && base_length_ == kMaxBase) {
      Append('.', '.');
      has_point_ = true;
      marks_.back().point_put_in = true;
    }
    if (has_point_) {
      if (extension_length_ == kMaxExtension) {
        marks_.back().extension_cut = true;
        return;
      }
      ++extension_length_;
    } else {
      ++base_length_;
    }
    Append(Capital(c), c);
  }

  // The path past its limit is the one failure that building goes on
  // after, until another rule would refuse the name.
  void Put(char c) {
    if (path().dos_path.size() == kMaxDosPath && account_.broken == NameRule::kNone) {
      account_.broken = NameRule::kTooLong;
    }
    path().dos_path.push_back(c);
  }

  void Append(char dos, char written) {
    Put(dos);
    Current().dos.push_back(dos);
    Current().written.push_back(written);
  }

  void StartComponent(std::size_t start) {
    path().components.push_back({});
    marks_.push_back({start, path().dos_path.size()});
    points_only_ = false;
    has_point_ = false;
    base_length_ = 0;
    extension_length_ = 0;
  }

  // Drops a "." component, or resolves a ".." one together with the
  // component before it; an empty current component, which begins at
  // `next` in the name, follows the separator that is left at the end.
  void ResolvePoints(std::size_t next) {
    if (!points_only_) return;
    const bool up = Current().dos.size() == 2;
    std::size_t keep = marks_.back().start_in_path;
    if (up && path().components.size() == 1) return Refuse(NameRule::kAboveRoot);
    path().components.pop_back();
    marks_.pop_back();
    if (up) {
      keep = marks_.back().start_in_path;
      path().components.pop_back();
      marks_.pop_back();
    }
    path().dos_path.resize(keep);
    StartComponent(next);
  }

  void EndComponent(char separator, std::size_t next) {
    if (points_only_) return ResolvePoints(next);
    // A doubled separator adds nothing: the path never holds an empty component
    // between two separators.
    if (Current().dos.empty()) {
      marks_.back().start = next;
      return;
    }
    Put(separator);
    StartComponent(next);
  }

  std::string_view text_;
  NameAccount account_;
  std::vector<ComponentMarks> marks_;  // one for each of path().components
  bool stopped_ = false;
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

// The drive, the current directory where the name needs it, and the name's
// own bytes: the rules' account, or the condition of the drive or current
// directory query that failed (*refused names the query).
std::optional<NameAccount> BuildPath(platform::Platform& os, std::string_view name,
                                     RefusedCall* refused, Condition* condition) {
  std::size_t at = 0;
  platform::Drive drive = 0;
  *refused = RefusedCall::kDriveQuery;
  if (name.size() >= 2 && name[1] == ':') {
    drive = Capital(name[0]);
    if (drive < 'A' || drive > 'Z') {
      *condition = Condition::kDeviceUnavailable;
      return std::nullopt;
    }
    at = 2;
  } else if (*condition = os.CurrentDrive(&drive); *condition != Condition::kOk) {
    return std::nullopt;
  }
  if (*condition = os.QueryDrive(drive); *condition != Condition::kOk) return std::nullopt;

  PathBuilder path(drive, name);
  if (at < name.size() && IsSeparator(name[at])) {
    path.PutRoot(name[at], at + 1);
    ++at;
  } else {
    std::vector<platform::HostName> directories;
    *refused = RefusedCall::kCurrentDirectory;
    if (*condition = os.CurrentDirectory(drive, &directories); *condition != Condition::kOk) {
      return std::nullopt;
    }
    path.PutCurrentDirectory(directories, at);
  }
  path.AddFrom(at);
  return path.Finish();
}

}  // namespace

ResolvedName ResolveFileName(platform::Platform& os, std::string_view name, CallSite site) {
  RefusedCall refused = RefusedCall::kDriveQuery;
  Condition condition = Condition::kOk;
  std::optional<NameAccount> account = BuildPath(os, name, &refused, &condition);
  if (!account) RaiseRefusal(refused, condition, false, site);
  if (account->broken != NameRule::kNone) Raise(ErrorCode::kBadFileName, site);
  return std::move(account->resolved);
}

std::optional<NameAccount> AccountOfName(platform::Platform& os, std::string_view name) {
  RefusedCall refused = RefusedCall::kDriveQuery;
  Condition condition = Condition::kOk;
  return BuildPath(os, name, &refused, &condition);
}

std::optional<std::size_t> HostRefusedComponent(platform::Platform& os, const ResolvedName& name) {
  const std::span<const ResolvedName::Component> components(name.components);
  for (std::size_t i = 0; i < components.size(); ++i) {
    std::string host_path;
    if (os.HostPath(name.drive, components.first(i + 1), platform::PathUse::kOpen, &host_path) ==
        Condition::kBadName) {
      return i;
    }
  }
  return std::nullopt;
}

std::string HostPathForOpen(platform::Platform& os, const ResolvedName& name, RefusedCall open,
                            CallSite site) {
  return HostPathOf(os, name, platform::PathUse::kOpen, open, site);
}

std::string HostPathForCreate(platform::Platform& os, const ResolvedName& name, CallSite site) {
  return HostPathOf(os, name, platform::PathUse::kCreate, RefusedCall::kCreate, site);
}

std::optional<platform::HostDevice> ReservedDevice(const ResolvedName& name) {
  if (name.components.empty()) return std::nullopt;
  const std::string_view file = name.components.back().dos;
  std::string_view base = file.substr(0, file.find('.'));
  base = base.substr(0, base.find_last_not_of(' ') + 1);
  for (const ReservedName& reserved : kReservedNames) {
    if (base == reserved.base) return reserved.device;
  }
  return std::nullopt;
}

}  // namespace brindlex
