// SPDX-License-Identifier: MIT
#include "platform/unix_host.h"

#include <cstddef>
#include <optional>
#include <utility>

#include "base/ascii.h"
#include "platform/host_name.h"

namespace brindlex::platform {
namespace {

// Turns a list of path components into a path on a case-sensitive host, splits a host path back
// into its directory names, and maps devices to their nodes. The path is built from left to right,
// and each looked-up component is searched for in the directory spelled so far, so an earlier
// choice of letter case decides where later ones are sought. Matching ignores case, and byte order
// settles ties.
bool EqualWithoutCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (Capital(a[i]) != Capital(b[i])) return false;
  }
  return true;
}

// Compares as unsigned bytes, so bytes above 0x7F sort after ASCII even where char is signed. A
// proper prefix comes first.
bool BytesBefore(std::string_view a, std::string_view b) {
  const std::size_t common = a.size() < b.size() ? a.size() : b.size();
  for (std::size_t i = 0; i < common; ++i) {
    const auto x = static_cast<unsigned char>(a[i]);
    const auto y = static_cast<unsigned char>(b[i]);
    if (x != y) return x < y;
  }
  return a.size() < b.size();
}

// Finds the host spelling of a component. REQUIRES: directory ends in '/'.
Condition FindEntry(DirectoryReader& directories, const std::string& directory,
                    const PathComponent& component, std::string* spelling) {
  *spelling = component.written;
  // An exact match wins over any other letter case and saves reading the directory.
  if (directories.EntryExists(directory + component.written)) return Condition::kOk;
  if (component.dos != component.written && directories.EntryExists(directory + component.dos)) {
    *spelling = component.dos;
    return Condition::kOk;
  }
  std::vector<std::string> names;
  // Drops the trailing slash, "/srv/" to "/srv", but keeps the root "/" whole.
  const std::string listed =
      directory.size() > 1 ? directory.substr(0, directory.size() - 1) : directory;
  const Condition read = directories.ListDirectory(listed, &names);
  // A missing directory is no error here: the component keeps its written spelling. Other listing
  // failures end the lookup.
  if (read == Condition::kPathNotFound) return Condition::kOk;
  if (read != Condition::kOk) return read;
  const std::string* first = nullptr;
  for (const std::string& entry : names) {
    if (!EqualWithoutCase(entry, component.dos)) continue;
    // The lowest name wins, so the result does not depend on listing order: of "Notes" and
    // "NOtes", "NOtes" is taken, since 'O' (0x4F) sorts before 'o' (0x6F).
    if (first == nullptr || BytesBefore(entry, *first)) first = &entry;
  }
  if (first != nullptr) *spelling = *first;
  return Condition::kOk;
}

}  // namespace

// root must end in '/', as FindEntry() requires. On failure *host_path is left untouched.
Condition CaseSensitiveHostPath(DirectoryReader& directories, const std::string& root,
                                std::span<const PathComponent> components, PathUse use,
                                std::string* host_path) {
  std::string path = root;
  for (std::size_t i = 0; i < components.size(); ++i) {
    const PathComponent& component = components[i];
    const bool last = i + 1 == components.size();
    if (component.dos.empty()) continue;  // only ever the last: the name ends in a separator
    if (component.host) {
      path += *component.host;
    } else {
      const PathComponent host{std::string(HostSpelling(component.dos)),
                               std::string(HostSpelling(component.written)), std::nullopt};
      if (host.written.empty()) return Condition::kBadName;
      std::string spelling = host.written;
      // The last component of a file to be created keeps its written case, even if an entry
      // differing only in case exists.
      if (!last || use != PathUse::kCreate) {
        if (const Condition found = FindEntry(directories, path, host, &spelling);
            found != Condition::kOk) {
          return found;
        }
      }
      path += spelling;
    }
    if (!last) path.push_back('/');
  }
  *host_path = std::move(path);
  return Condition::kOk;
}

std::vector<HostName> DirectoriesOf(std::string_view host_path) {
  std::vector<HostName> directories;
  std::size_t begin = 0;
  while (begin < host_path.size()) {
    std::size_t end = host_path.find('/', begin);
    if (end == std::string_view::npos) end = host_path.size();
    // Skips the empty pieces that leading, doubled or trailing slashes leave: "/srv//bbs/" gives
    // "srv" and "bbs".
    if (end > begin) {
      const std::string name(host_path.substr(begin, end - begin));
      directories.push_back(HostName{name, name});
    }
    begin = end + 1;
  }
  return directories;
}

std::string UnixDevicePath(HostDevice device) {
  switch (device) {
    case HostDevice::kNull: return "/dev/null";
    case HostDevice::kConsole: return "/dev/tty";
    case HostDevice::kSerial1: return "/dev/ttyS0";
    case HostDevice::kSerial2: return "/dev/ttyS1";
    case HostDevice::kSerial3: return "/dev/ttyS2";
    case HostDevice::kSerial4: return "/dev/ttyS3";
    case HostDevice::kPrinter1: return "/dev/lp0";
    case HostDevice::kPrinter2: return "/dev/lp1";
    case HostDevice::kPrinter3: return "/dev/lp2";
  }
  return "/dev/null";
}

}  // namespace brindlex::platform
