/*
 * Plays a Linux-like host in memory, so that a test can set the scene, run calls against it and
 * look at what is left. Names map to inodes and inodes to nodes; a handle on a file holds an inode
 * and an offset, so links and open handles share one node. A call on the Platform side begins with
 * Enter, which numbers it, logs it and looks up a scheduled fault; calls that report a Condition
 * end with Leave, which adds the outcome to the log entry.
 */
#include "platform/fake_platform.h"

#include <algorithm>
#include <utility>

#include "platform/case_sensitive_host.h"

namespace brindlex::platform {
namespace {

// Gives a path one spelling to serve as a key of names_: "//bbs//a/" becomes "/bbs/a" and an empty
// path "/". The final slash is lost, so Resolve checks the raw path for it; '.' and '..' stay as
// they are.
std::string Normalize(const std::string& path) {
  std::string out;
  for (char c : path) {
    if (c == '/' && !out.empty() && out.back() == '/') continue;
    out.push_back(c);
  }
  if (out.size() > 1 && out.back() == '/') out.pop_back();
  if (out.empty()) out = "/";
  return out;
}

std::string Parent(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos || slash == 0) return "/";
  return path.substr(0, slash);
}

}  // namespace

// The lookup of a name's letter case, through the machine's own directories.
class FakeDirectories final : public DirectoryReader {
 public:
  explicit FakeDirectories(const FakePlatform& machine) : machine_(machine) {}
  // Exists and ListDirectory do not pass through Enter, so a search for a name's spelling neither
  // uses up call numbers for FailCall nor adds log entries.
  bool EntryExists(const std::string& path) override { return machine_.Exists(path); }
  bool ListDirectory(const std::string& directory, std::vector<std::string>* names) override {
    return machine_.ListDirectory(directory, names);
  }

 private:
  const FakePlatform& machine_;
};

FakePlatform::FakePlatform() {
  AddDirectory("/");
  drives_['C'] = DriveState{"/", "/bbs"};
  AddDirectory("/bbs");
}

// ---- Setting the scene ---------------------------------------------------

void FakePlatform::AddDirectory(const std::string& raw_path) {
  const std::string path = Normalize(raw_path);
  if (names_.count(path) != 0) return;
  // Parents are made first, and the root ends the recursion since it is its own parent: "/a/b"
  // makes "/", "/a" and "/a/b" as far as they are missing.
  if (path != "/") AddDirectory(Parent(path));
  const std::uint64_t inode = next_inode_++;
  nodes_[inode] = Node{Kind::kDirectory, {}, {}, false, false, Lock::kNone, inode};
  names_[path] = inode;
}

void FakePlatform::AddFile(const std::string& raw_path, std::string content) {
  const std::string path = Normalize(raw_path);
  AddDirectory(Parent(path));
  // A name that exists keeps its node, so the new content also shows through its links and open
  // handles, and its read-only flag and lock stay.
  if (auto it = names_.find(path); it != names_.end()) {
    nodes_[it->second].content = std::move(content);
    return;
  }
  const std::uint64_t inode = next_inode_++;
  nodes_[inode] = Node{Kind::kFile, std::move(content), {}, false, false, Lock::kNone, inode};
  names_[path] = inode;
}

void FakePlatform::AddCharacterDevice(const std::string& raw_path, std::string input) {
  const std::string path = Normalize(raw_path);
  AddDirectory(Parent(path));
  const std::uint64_t inode = next_inode_++;
  nodes_[inode] =
      Node{Kind::kCharacterDevice, std::move(input), {}, false, false, Lock::kNone, inode};
  names_[path] = inode;
}

void FakePlatform::AddLink(const std::string& path, const std::string& target) {
  const std::string from = Normalize(path);
  AddDirectory(Parent(from));
  // Both names share one inode, as with a hard link. The target must exist already, since at()
  // throws std::out_of_range otherwise.
  names_[from] = names_.at(Normalize(target));
}

void FakePlatform::Remove(const std::string& path) {
  // Only the name goes. The node stays, so other links and handles already open on it keep
  // working.
  names_.erase(Normalize(path));
}

// REQUIRES: the path exists, as the result of Lookup is used unchecked; the same holds for SetLock
// and SetUnlistable. The flag belongs to the node, so it applies under all of its names.
void FakePlatform::SetReadOnly(const std::string& path, bool read_only) {
  Lookup(path)->read_only = read_only;
}

void FakePlatform::SetLock(const std::string& path, Lock lock) {
  Lookup(path)->lock = lock;
}

void FakePlatform::SetDiskCapacity(std::size_t bytes) {
  disk_capacity_ = bytes;
}

void FakePlatform::SetCurrentDirectory(std::string path) {
  if (!path.empty()) AddDirectory(path);
  drives_['C'].current_directory = std::move(path);
}

void FakePlatform::AddDrive(Drive drive, std::string root, std::string current_directory) {
  AddDirectory(root);
  if (!current_directory.empty()) AddDirectory(current_directory);
  // The current directory is stored as given: an empty one makes CurrentDirectory report
  // kDeviceUnavailable, and Normalize would turn it into "/".
  drives_[drive] = DriveState{Normalize(root), std::move(current_directory)};
}

void FakePlatform::SetCurrentDrive(std::optional<Drive> drive) {
  current_drive_ = drive;
}

void FakePlatform::SetUnlistable(const std::string& path) {
  Lookup(path)->unlistable = true;
}

void FakePlatform::SetTerminal(StandardStream stream, bool terminal) {
  (stream == StandardStream::kInput ? stdin_terminal_ : stdout_terminal_) = terminal;
}

void FakePlatform::SetTerminalColumns(int columns) {
  columns_ = columns;
}

void FakePlatform::SetEnvironment(const std::string& name, std::string value) {
  environment_[name] = std::move(value);
}

void FakePlatform::SetMaxOpenHandles(int count) {
  max_open_handles_ = count;
}

void FakePlatform::SetStandardInput(std::string input) {
  stdin_ = std::move(input);
}

void FakePlatform::FailCall(int n, Condition condition, std::size_t stored) {
  // The number is compared with calls_ after Enter has raised it, and every call that goes through
  // Enter counts, even one that ignores faults. Write alone uses the stored count.
  faults_[n] = Fault{condition, stored};
}

// ---- Looking at the result -----------------------------------------------

bool FakePlatform::Exists(const std::string& path) const {
  return Lookup(path) != nullptr;
}

std::optional<std::string> FakePlatform::FileContent(const std::string& path) const {
  const Node* node = Lookup(path);
  if (node == nullptr || node->kind == Kind::kDirectory) return std::nullopt;
  // A device's content is its pending input, so what the program sent to it is kept apart in
  // written.
  return node->kind == Kind::kFile ? node->content : node->written;
}

bool FakePlatform::ListDirectory(const std::string& path, std::vector<std::string>* names) const {
  const Node* dir = Lookup(path);
  if (dir == nullptr || dir->kind != Kind::kDirectory || dir->unlistable) return false;
  const std::string prefix = Normalize(path) == "/" ? "/" : Normalize(path) + "/";
  names->clear();
  for (const auto& [name, inode] : names_) {
    // Keeps direct children only. For "/bbs" the prefix is "/bbs/": "/bbs/a" gives "a", while
    // "/bbs/a/b" has a further slash and "/bbs2" lacks the prefix. The length test drops "/"
    // itself when the root is listed.
    if (name.size() > prefix.size() && name.compare(0, prefix.size(), prefix) == 0 &&
        name.find('/', prefix.size()) == std::string::npos) {
      names->push_back(name.substr(prefix.size()));
    }
  }
  return true;
}

int FakePlatform::RawHandleCount() const {
  return static_cast<int>(std::count_if(handles_.begin(), handles_.end(),
                                        [](const auto& entry) { return entry.second.raw; }));
}

// ---- Internals -----------------------------------------------------------

std::optional<FakePlatform::Fault> FakePlatform::Enter(const std::string& what) {
  ++calls_;
  log_.push_back(what);
  if (auto it = faults_.find(calls_); it != faults_.end()) return it->second;
  return std::nullopt;
}

Condition FakePlatform::Leave(Condition condition) {
  // Adds to the newest log entry, so nothing may call Enter between a call's own Enter and its
  // Leave.
  log_.back() += " -> ";
  log_.back() += ConditionName(condition);
  return condition;
}

FakePlatform::Node* FakePlatform::Lookup(const std::string& path) {
  auto it = names_.find(Normalize(path));
  return it == names_.end() ? nullptr : &nodes_.at(it->second);
}

const FakePlatform::Node* FakePlatform::Lookup(const std::string& path) const {
  auto it = names_.find(Normalize(path));
  return it == names_.end() ? nullptr : &nodes_.at(it->second);
}

Condition FakePlatform::Resolve(const std::string& path, Node** node) {
  *node = Lookup(path);
  // As on Linux, a name that ends in '/' names a directory or nothing.
  const bool names_directory = path.size() > 1 && path.back() == '/';
  // Lookup has dropped the final slash, so "/bbs/a.txt/" finds the file a.txt here and the match
  // must be undone.
  if (*node != nullptr && names_directory && (*node)->kind != Kind::kDirectory) {
    *node = nullptr;
    return Condition::kPathNotFound;
  }
  if (*node != nullptr) return Condition::kOk;
  // Tells the two failures apart: with only "/bbs" present, "/bbs/x" lacks its last component and
  // gives kFileNotFound, while "/no/x" lacks its directory and gives kPathNotFound.
  const Node* parent = Lookup(Parent(Normalize(path)));
  if (parent == nullptr || parent->kind != Kind::kDirectory) return Condition::kPathNotFound;
  return Condition::kFileNotFound;
}

std::size_t FakePlatform::DiskUsed() const {
  std::size_t used = 0;
  for (const auto& [inode, node] : nodes_) used += node.content.size();
  return used;
}

// The order of the checks decides what is reported: a directory gives kIsDirectory, and a
// read-only file opened for writing kAccessDenied, even when a lock or the handle limit would
// refuse it too. On refusal *file is left untouched.
Condition FakePlatform::OpenExisting(const std::string& host_path, bool writing, OpenedFile* file) {
  Node* node = nullptr;
  if (const Condition found = Resolve(host_path, &node); found != Condition::kOk) return found;
  if (node->kind == Kind::kDirectory) return Condition::kIsDirectory;
  if (writing && node->read_only) return Condition::kAccessDenied;
  if (node->lock == Lock::kWrite || (writing && node->lock == Lock::kRead)) {
    return Condition::kLockConflict;
  }
  if (static_cast<int>(handles_.size()) >= max_open_handles_) return Condition::kTooManyFiles;
  // Numbers only go up, so a closed handle is not found again and cannot reach a file opened
  // later.
  const Handle handle = next_handle_++;
  handles_[handle] = OpenHandle{node->inode, StandardStream::kInput, writing, 0, false};
  file->handle = handle;
  file->character_device = node->kind == Kind::kCharacterDevice;
  file->identity = FileIdentity{1, {node->inode, 0}};
  return Condition::kOk;
}

// ---- Platform ------------------------------------------------------------

std::optional<std::string> FakePlatform::Environment(std::string_view name) {
  // A fault scheduled for this call has no effect, since the result of Enter is dropped, but the
  // call still takes a number.
  Enter("Environment " + std::string(name));
  auto it = environment_.find(std::string(name));
  if (it == environment_.end()) return std::nullopt;
  return it->second;
}

bool FakePlatform::IsTerminal(StandardStream stream) {
  const bool input = stream == StandardStream::kInput;
  if (Enter(input ? "IsTerminal input" : "IsTerminal output")) return false;
  return input ? stdin_terminal_ : stdout_terminal_;
}

int FakePlatform::TerminalColumns() {
  if (Enter("TerminalColumns")) return 0;
  return stdout_terminal_ ? columns_ : 0;
}

bool FakePlatform::LocaleIsCp437() {
  Enter("LocaleIsCp437");
  return false;
}

bool FakePlatform::WriteStandardOutput(std::string_view bytes) {
  // A fault here stores nothing, whereas Write can store a part. Both append to stdout_, so output
  // sent either way keeps its order.
  if (Enter("WriteStandardOutput " + std::to_string(bytes.size()))) return false;
  stdout_.append(bytes);
  return true;
}

void FakePlatform::IgnoreBreak() {
  if (Enter("IgnoreBreak")) return;
  break_ignored_ = true;
}

void FakePlatform::RestoreBreak() {
  if (Enter("RestoreBreak")) return;
  break_ignored_ = false;
}

void FakePlatform::WaitForKey() {
  if (Enter("WaitForKey")) return;
  ++key_waits_;
}

std::uint16_t FakePlatform::LoadAddress() {
  Enter("LoadAddress");
  return 0x1F3A;
}

Condition FakePlatform::CurrentDrive(Drive* drive) {
  if (auto fault = Enter("CurrentDrive")) return Leave(fault->condition);
  if (!current_drive_) return Leave(Condition::kDeviceUnavailable);
  *drive = *current_drive_;
  return Leave(Condition::kOk);
}

Condition FakePlatform::QueryDrive(Drive drive) {
  if (auto fault = Enter(std::string("QueryDrive ") + drive)) return Leave(fault->condition);
  return Leave(drives_.count(drive) != 0 ? Condition::kOk : Condition::kDeviceUnavailable);
}

Condition FakePlatform::CurrentDirectory(Drive drive, std::vector<HostName>* directories) {
  if (auto fault = Enter(std::string("CurrentDirectory ") + drive)) return Leave(fault->condition);
  const auto it = drives_.find(drive);
  if (it == drives_.end() || it->second.current_directory.empty()) {
    return Leave(Condition::kDeviceUnavailable);
  }
  const std::string& root = it->second.root;
  std::string below = Normalize(it->second.current_directory);
  // Cuts the root and its slash by length without comparing, so the current directory must lie at
  // or below the root. Root "/mnt/d" with "/mnt/d/games/old" leaves "games/old", which gives two
  // entries; at the root itself erase stops at the end and nothing is left.
  below.erase(0, root == "/" ? 1 : root.size() + 1);
  directories->clear();
  std::size_t begin = 0;
  while (begin < below.size()) {
    std::size_t end = below.find('/', begin);
    if (end == std::string::npos) end = below.size();
    if (end > begin) {
      const std::string name = below.substr(begin, end - begin);
      directories->push_back(HostName{name, name});
    }
    begin = end + 1;
  }
  return Leave(Condition::kOk);
}

std::string FakePlatform::HostPath(Drive drive, std::span<const PathComponent> components,
                                   PathUse use) {
  Enter(std::string("HostPath ") + drive);
  const auto it = drives_.find(drive);
  const std::string root =
      it == drives_.end() || it->second.root == "/" ? "/" : it->second.root + "/";
  FakeDirectories directories(*this);
  std::string path = CaseSensitiveHostPath(directories, root, components, use);
  log_.back() += " -> " + path;
  return path;
}

std::string FakePlatform::DevicePath(HostDevice device, Access access) {
  Enter(std::string("DevicePath ") + (access == Access::kRead ? "read" : "write"));
  // The direction shows only in the log. The constructor adds no nodes for these paths, so a test
  // must add one before the device can be opened.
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

Condition FakePlatform::Identify(const std::string& host_path, FileIdentity* identity) {
  if (auto fault = Enter("Identify " + host_path)) return Leave(fault->condition);
  Node* node = nullptr;
  if (const Condition found = Resolve(host_path, &node); found != Condition::kOk) {
    return Leave(found);
  }
  *identity = FileIdentity{1, {node->inode, 0}};
  return Leave(Condition::kOk);
}

Condition FakePlatform::OpenForReading(const std::string& host_path, OpenedFile* file) {
  if (auto fault = Enter("OpenForReading " + host_path)) return Leave(fault->condition);
  return Leave(OpenExisting(host_path, false, file));
}

Condition FakePlatform::OpenForWriting(const std::string& host_path, OpenedFile* file) {
  if (auto fault = Enter("OpenForWriting " + host_path)) return Leave(fault->condition);
  return Leave(OpenExisting(host_path, true, file));
}

Condition FakePlatform::CreateFile(const std::string& host_path) {
  if (auto fault = Enter("CreateFile " + host_path)) return Leave(fault->condition);
  // Must come before Resolve: for a missing "/bbs/new/" that would report kFileNotFound, and
  // AddFile, which drops the slash, would then make a file "/bbs/new".
  if (host_path.size() > 1 && host_path.back() == '/') return Leave(Condition::kIsDirectory);
  Node* node = nullptr;
  const Condition found = Resolve(host_path, &node);
  if (found == Condition::kOk) return Leave(Condition::kIoError);
  if (found == Condition::kPathNotFound) return Leave(found);
  AddFile(host_path, {});
  return Leave(Condition::kOk);
}

Condition FakePlatform::OpenStandardStream(StandardStream stream, OpenedFile* file) {
  const bool input = stream == StandardStream::kInput;
  if (auto fault = Enter(input ? "OpenStandardStream input" : "OpenStandardStream output")) {
    return Leave(fault->condition);
  }
  const Handle handle = next_handle_++;
  // Inode 0 sends Read and Write to stdin_ and stdout_ instead of a node, so next_inode_ must not
  // hand out 0 to a file.
  handles_[handle] = OpenHandle{0, stream, !input, 0, false};
  file->handle = handle;
  file->character_device = true;
  file->identity = FileIdentity{0, {input ? 0u : 1u, 0}};
  return Leave(Condition::kOk);
}

Condition FakePlatform::SetRawMode(Handle handle) {
  if (auto fault = Enter("SetRawMode " + std::to_string(handle))) return Leave(fault->condition);
  auto it = handles_.find(handle);
  if (it == handles_.end()) return Leave(Condition::kIoError);
  it->second.raw = true;
  return Leave(Condition::kOk);
}

Condition FakePlatform::ConfigureSerialLine(Handle handle, const SerialSettings& settings) {
  // The settings are kept only in the log entry, such as "ConfigureSerialLine 3 9600,N,8,1". An
  // unset parity leaves its place empty, "9600,,8,1", rather than putting a NUL byte in the text.
  const std::string what =
      "ConfigureSerialLine " + std::to_string(handle) + " " + std::to_string(settings.speed) + "," +
      (settings.parity != 0 ? std::string(1, settings.parity) : "") + "," +
      std::to_string(settings.data_bits) + "," + std::to_string(settings.stop_bits);
  if (auto fault = Enter(what)) return Leave(fault->condition);
  return Leave(handles_.count(handle) != 0 ? Condition::kOk : Condition::kIoError);
}

Condition FakePlatform::Read(Handle handle, std::span<char> into, std::size_t* got) {
  *got = 0;
  if (auto fault = Enter("Read " + std::to_string(handle))) return Leave(fault->condition);
  auto it = handles_.find(handle);
  if (it == handles_.end() || it->second.writing) return Leave(Condition::kIoError);
  OpenHandle& open = it->second;
  // Only input streams get here, since writing handles were refused above. Each call takes one
  // byte off stdin_, so all handles on standard input share what is left; kOk with no byte means
  // the end.
  if (open.inode == 0) {
    if (!stdin_.empty() && !into.empty()) {
      into[0] = stdin_.front();
      stdin_.erase(0, 1);
      *got = 1;
    }
    return Leave(Condition::kOk);
  }
  Node& node = nodes_.at(open.inode);
  if (node.kind == Kind::kCharacterDevice) {
    if (!node.content.empty() && !into.empty()) {
      into[0] = node.content.front();
      node.content.erase(0, 1);
      *got = 1;
    }
    return Leave(Condition::kOk);
  }
  if (open.offset < node.content.size()) {
    *got = std::min(into.size(), node.content.size() - open.offset);
    std::copy_n(node.content.data() + open.offset, *got, into.data());
    open.offset += *got;
  }
  return Leave(Condition::kOk);
}

Condition FakePlatform::Write(Handle handle, std::span<const char> bytes, std::size_t* stored) {
  *stored = 0;
  // The fault is held back rather than returned at once, so that a failing write can still store a
  // part. An unknown handle or one opened for reading gives kIoError even then.
  const std::optional<Fault> fault =
      Enter("Write " + std::to_string(handle) + " " + std::to_string(bytes.size()));
  auto it = handles_.find(handle);
  if (it == handles_.end() || !it->second.writing) return Leave(Condition::kIoError);
  OpenHandle& open = it->second;
  std::size_t take = bytes.size();
  if (fault) take = std::min(take, fault->stored);
  std::string* target = nullptr;
  if (open.inode == 0) {
    target = &stdout_;
  } else {
    Node& node = nodes_.at(open.inode);
    target = node.kind == Kind::kFile ? &node.content : &node.written;
    if (node.kind == Kind::kFile && disk_capacity_) {
      const std::size_t used = DiskUsed();
      // Only bytes past the present end need room. With capacity 100, 90 used and a 40-byte file,
      // 30 bytes at offset 30 grow it by 20 into a room of 10, so take drops from 30 to 20.
      const std::size_t growth =
          open.offset + take > node.content.size() ? open.offset + take - node.content.size() : 0;
      const std::size_t room = *disk_capacity_ > used ? *disk_capacity_ - used : 0;
      if (growth > room) take -= growth - room;
    }
  }
  // The stdout_ test must come first, as there is no node 0 for at() to find. Streams and devices
  // append and leave the offset alone.
  if (target == &stdout_ || nodes_.at(open.inode).kind != Kind::kFile) {
    target->append(bytes.data(), take);
  } else {
    if (target->size() < open.offset + take) target->resize(open.offset + take);
    std::copy_n(bytes.data(), take, target->data() + open.offset);
    open.offset += take;
  }
  *stored = take;
  if (fault) return Leave(fault->condition);
  return Leave(take < bytes.size() ? Condition::kDiskFull : Condition::kOk);
}

Condition FakePlatform::Truncate(Handle handle) {
  if (auto fault = Enter("Truncate " + std::to_string(handle))) return Leave(fault->condition);
  auto it = handles_.find(handle);
  if (it == handles_.end() || !it->second.writing) return Leave(Condition::kIoError);
  // Streams and devices keep their data and only have the offset reset; a file is emptied for all
  // its links and open handles.
  if (it->second.inode != 0) {
    Node& node = nodes_.at(it->second.inode);
    if (node.kind == Kind::kFile) node.content.clear();
  }
  it->second.offset = 0;
  return Leave(Condition::kOk);
}

Condition FakePlatform::Close(Handle handle) {
  const std::optional<Fault> fault = Enter("Close " + std::to_string(handle));
  // Erased before the fault is looked at, so a failing Close still frees the handle, and closing
  // it again gives kIoError unless another fault is set.
  const bool known = handles_.erase(handle) != 0;
  if (fault) return Leave(fault->condition);
  return Leave(known ? Condition::kOk : Condition::kIoError);
}

}  // namespace brindlex::platform
