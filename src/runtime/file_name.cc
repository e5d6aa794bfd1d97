#include "runtime/file_name.h"

#include <array>
#include <cstddef>
#include <utility>

#include "runtime/condition_errors.h"
#include "runtime/run_time_error.h"

namespace brindlex {
namespace {

using platform::Condition;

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

bool EqualWithoutCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (Capital(a[i]) != Capital(b[i])) return false;
  }
  return true;
}

bool BytesBefore(std::string_view a, std::string_view b) {
  const std::size_t common = a.size() < b.size() ? a.size() : b.size();
  for (std::size_t i = 0; i < common; ++i) {
    const auto x = static_cast<unsigned char>(a[i]);
    const auto y = static_cast<unsigned char>(b[i]);
    if (x != y) return x < y;
  }
  return a.size() < b.size();
}

// Builds the DOS path one byte at a time, keeping `components` in step with
// it. The last component is the one being added to; it may be empty (the
// path then ends in a separator).
class PathBuilder {
 public:
  PathBuilder(std::string drive, CallSite site) : site_(site) { name_.dos_path = std::move(drive); }

  // The current directory of the drive, then an empty component for the
  // name's first one.
  void PutCurrentDirectory(std::string_view host_directory) {
    Put('\\');
    std::size_t begin = 0;
    while (begin < host_directory.size()) {
      std::size_t end = host_directory.find('/', begin);
      if (end == std::string_view::npos) end = host_directory.size();
      if (end > begin) {
        const std::string_view part = host_directory.substr(begin, end - begin);
        name_.components.push_back({Capitals(part), std::string(part), true});
        starts_.push_back(name_.dos_path.size());
        for (char c : part) Put(Capital(c));
        Put('\\');
      }
      begin = end + 1;
    }
    StartComponent();
  }

  void PutRoot(char separator) {
    Put(separator);
    StartComponent();
  }

  void Add(char c) {
    if (IsForbidden(c)) Raise(ErrorCode::kBadFileName, site_);
    if (IsSeparator(c)) {
      EndComponent(c);
      return;
    }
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
    if (!has_point_ && base_length_ == kMaxBase) {
      Append('.', '.');
      has_point_ = true;
    }
    if (has_point_) {
      if (extension_length_ == kMaxExtension) return;
      ++extension_length_;
    } else {
      ++base_length_;
    }
    Append(Capital(c), c);
  }

  ResolvedName Finish() {
    ResolvePoints();
    return std::move(name_);
  }

 private:
  ResolvedName::Component& Current() { return name_.components.back(); }

  void Put(char c) {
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
    const bool up = Current().dos.size() == 2;
    std::size_t keep = starts_.back();
    name_.components.pop_back();
    starts_.pop_back();
    if (up) {
      if (name_.components.empty()) Raise(ErrorCode::kBadFileName, site_);
      keep = starts_.back();
      name_.components.pop_back();
      starts_.pop_back();
    }
    name_.dos_path.resize(keep);
    StartComponent();
  }

  void EndComponent(char separator) {
    if (points_only_) {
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
  bool points_only_ = false;
  bool has_point_ = false;
  std::size_t base_length_ = 0;
  std::size_t extension_length_ = 0;
};

// The host spelling of a component that did not come from the current
// directory. REQUIRES: directory ends in '/'.
std::string FindEntry(platform::Platform& os, const std::string& directory,
                      const ResolvedName::Component& component) {
  if (os.EntryExists(directory + component.written)) return component.written;
  if (component.dos != component.written && os.EntryExists(directory + component.dos)) {
    return component.dos;
  }
  std::vector<std::string> names;
  const std::string listed =
      directory.size() > 1 ? directory.substr(0, directory.size() - 1) : directory;
  if (os.ListDirectory(listed, &names) != Condition::kOk) return component.written;
  const std::string* first = nullptr;
  for (const std::string& entry : names) {
    if (!EqualWithoutCase(entry, component.dos)) continue;
    if (first == nullptr || BytesBefore(entry, *first)) first = &entry;
  }
  return first != nullptr ? *first : component.written;
}

std::string HostPath(platform::Platform& os, const ResolvedName& name, bool last_as_written) {
  std::string path = "/";
  for (std::size_t i = 0; i < name.components.size(); ++i) {
    const ResolvedName::Component& component = name.components[i];
    const bool last = i + 1 == name.components.size();
    if (component.dos.empty()) continue;  // only ever the last: the name ends in a separator
    if (component.from_current_directory || (last && last_as_written)) {
      path += component.written;
    } else {
      path += FindEntry(os, path, component);
    }
    if (!last) path.push_back('/');
  }
  return path;
}

struct ReservedName {
  std::string_view base;
  std::string_view host_path;
};

constexpr std::array<ReservedName, 11> kReservedNames = {{
    {"NUL", "/dev/null"},
    {"CON", "/dev/tty"},
    {"AUX", "/dev/ttyS0"},
    {"COM1", "/dev/ttyS0"},
    {"COM2", "/dev/ttyS1"},
    {"COM3", "/dev/ttyS2"},
    {"COM4", "/dev/ttyS3"},
    {"PRN", "/dev/lp0"},
    {"LPT1", "/dev/lp0"},
    {"LPT2", "/dev/lp1"},
    {"LPT3", "/dev/lp2"},
}};

}  // namespace

ResolvedName ResolveFileName(platform::Platform& os, std::string_view name, CallSite site) {
  std::string_view rest = name;
  if (rest.size() >= 2 && rest[1] == ':') {
    if (Capital(rest[0]) != 'C') Raise(ErrorCode::kDeviceUnavailable, site);
    rest.remove_prefix(2);
  }
  if (const Condition drive = os.QueryDrive(); drive != Condition::kOk) {
    RaiseRefusal(RefusedCall::kDriveQuery, drive, false, site);
  }

  PathBuilder path("C:", site);
  if (!rest.empty() && IsSeparator(rest.front())) {
    path.PutRoot(rest.front());
    rest.remove_prefix(1);
  } else {
    std::string directory;
    if (const Condition current = os.CurrentDirectory(&directory); current != Condition::kOk) {
      RaiseRefusal(RefusedCall::kCurrentDirectory, current, false, site);
    }
    path.PutCurrentDirectory(directory);
  }
  for (char c : rest) path.Add(c);
  return path.Finish();
}

std::string HostPathForOpen(platform::Platform& os, const ResolvedName& name) {
  return HostPath(os, name, false);
}

std::string HostPathForCreate(platform::Platform& os, const ResolvedName& name) {
  return HostPath(os, name, true);
}

std::optional<std::string> ReservedDeviceHostPath(const ResolvedName& name) {
  if (name.components.empty()) return std::nullopt;
  const std::string_view file = name.components.back().dos;
  const std::string_view base = file.substr(0, file.find('.'));
  for (const ReservedName& reserved : kReservedNames) {
    if (base == reserved.base) return std::string(reserved.host_path);
  }
  return std::nullopt;
}

}  // namespace brindlex
