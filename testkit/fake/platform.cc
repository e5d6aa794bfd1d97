// SPDX-License-Identifier: MIT
#include "testkit/fake/platform.h"

#include <algorithm>
#include <utility>

#include "platform/unix_host.h"

namespace brindlex::platform {
namespace {

// Plays a whole machine in memory: normalized paths lead to inode numbers, these to nodes with
// content and flags, and open handles to an inode with a position of their own. The scene methods
// change those tables directly; the Platform calls resolve a path, check for refusals in a fixed
// order, and then work through the handle. Several names may share one inode, and kNothing marks a
// name that leads nowhere. A handle with inode 0 is a standard stream, so each call on a handle
// tests for that before it looks up a node.
std::string Normalize(const std::string& path) {
  std::string out;
  for (char c : path) {
    if (c == '/' && !out.empty() && out.back() == '/') continue;
    out.push_back(c);
  }
  if (out.size() > 1 && out.back() == '/') out.pop_back();
  if (out.empty()) out.push_back('/');
  return out;
}

// Expects a normalized path: "/bbs/a" gives "/bbs", while "/bbs" and "/" both give "/".
std::string Parent(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos || slash == 0) return "/";
  return path.substr(0, slash);
}

// The lookup of a name's letter case, through the machine's own directories.
class FakeDirectories final : public DirectoryReader {
 public:
  explicit FakeDirectories(const FakePlatform& machine) : machine_(machine) {}
  // A dangling link counts as an entry here, because Exists asks only for the name.
  bool EntryExists(const std::string& path) override { return machine_.Exists(path); }
  Condition ListDirectory(const std::string& directory, std::vector<std::string>* names) override {
    if (machine_.ListDirectory(directory, names)) return Condition::kOk;
    // ListDirectory only says that it failed; the reason is asked for separately.
    return machine_.ListingRefusal(directory);
  }

 private:
  // Only borrowed, so the reader must not outlive the machine; HostPath makes one for the length
  // of a single lookup.
  const FakePlatform& machine_;
};

}  // namespace

// Every machine starts with drive C rooted at "/" and standing in "/bbs".
FakePlatform::FakePlatform() {
  AddDirectory("/");
  drives_['C'] = DriveState{"/", "/bbs"};
  AddDirectory("/bbs");
}

// ---- Setting the scene ---------------------------------------------------

void FakePlatform::AddDirectory(const std::string& raw_path) {
  const std::string path = Normalize(raw_path);
  // Any existing name is left as it is, whatever its kind, so adding a directory twice does no
  // harm.
  if (names_.count(path) != 0) return;
  // Creates missing parents from the top down: "/a/b/c" first makes "/a", then "/a/b". The test
  // for "/" ends the recursion, since "/" is its own parent.
  if (path != "/") AddDirectory(Parent(path));
  const std::uint64_t inode = next_inode_++;
  nodes_[inode] = NewNode(Kind::kDirectory, {}, inode);
  names_[path] = inode;
}

void FakePlatform::AddFile(const std::string& raw_path, std::string content) {
  const std::string path = Normalize(raw_path);
  AddDirectory(Parent(path));
  // An existing node keeps its inode, flags and locks and only gets new content, so open handles
  // and linked names see the change. A dangling link is replaced by a new file.
  if (auto it = names_.find(path); it != names_.end() && it->second != kNothing) {
    nodes_[it->second].content = std::move(content);
    return;
  }
  const std::uint64_t inode = next_inode_++;
  nodes_[inode] = NewNode(Kind::kFile, std::move(content), inode);
  names_[path] = inode;
}

// The content of a device is the input still to be read; what is written to it is collected
// separately. A name already in use moves to a new inode, and handles open on the old one stay
// there.
void FakePlatform::AddCharacterDevice(const std::string& raw_path, std::string input) {
  const std::string path = Normalize(raw_path);
  AddDirectory(Parent(path));
  const std::uint64_t inode = next_inode_++;
  nodes_[inode] = NewNode(Kind::kCharacterDevice, std::move(input), inode);
  names_[path] = inode;
}

// A block device is a file node with a flag. Opening, reading and writing treat it as a file;
// ReadFileStart tells the difference.
void FakePlatform::AddBlockDevice(const std::string& path, std::string content) {
  AddFile(path, std::move(content));
  Lookup(path)->block_device = true;
}

void FakePlatform::AddDevice(HostDevice device, std::string input) {
  AddCharacterDevice(UnixDevicePath(device), std::move(input));
}

// Both names share one inode, as with a hard link, so content, flags and identity are common to
// them. The target must have been added before: at() throws std::out_of_range for an unknown name.
void FakePlatform::AddLink(const std::string& path, const std::string& target) {
  const std::string from = Normalize(path);
  AddDirectory(Parent(from));
  names_[from] = names_.at(Normalize(target));
}

void FakePlatform::AddDanglingLink(const std::string& path) {
  const std::string from = Normalize(path);
  AddDirectory(Parent(from));
  // The name now exists and is listed, but Lookup finds no node behind it.
  names_[from] = kNothing;
}

// Only the name goes. The node stays, so open handles and other names for it keep working.
void FakePlatform::Remove(const std::string& path) {
  names_.erase(Normalize(path));
}

// The path must already name a node; the same holds for the other setters that go through Lookup.
void FakePlatform::SetReadOnly(const std::string& path, bool read_only) {
  Lookup(path)->read_only = read_only;
}

// A write lock keeps out every open, a read lock only opens for writing; HoldWriteLock gives way
// to either.
void FakePlatform::SetLock(const std::string& path, Lock lock) {
  Lookup(path)->lock = lock;
}

// HoldWriteLock will then report success without holding anything, so WriteLockHeld stays false.
void FakePlatform::SetUnlockable(const std::string& path) {
  Lookup(path)->unlockable = true;
}

// The limit is for the content of all nodes together and is applied only when a file grows through
// Write.
void FakePlatform::SetDiskCapacity(std::size_t bytes) {
  disk_capacity_ = bytes;
}

// An empty path means that drive C has no known current directory, which CurrentDirectory reports
// as kDeviceUnavailable.
void FakePlatform::SetCurrentDirectory(std::string path) {
  if (!path.empty()) AddDirectory(path);
  drives_['C'].current_directory = std::move(path);
}

void FakePlatform::AddDrive(Drive drive, std::string root, std::string current_directory) {
  AddDirectory(root);
  if (!current_directory.empty()) AddDirectory(current_directory);
  // The root is stored normalized because CurrentDirectory cuts it off by its length and HostPath
  // appends a slash to it.
  drives_[drive] = DriveState{Normalize(root), std::move(current_directory)};
}

void FakePlatform::SetCurrentDrive(std::optional<Drive> drive) {
  current_drive_ = drive;
}

void FakePlatform::SetUnlistable(const std::string& path, Condition reason) {
  Lookup(path)->unlistable = reason;
}

// There are two flags only: any stream other than the input shares the one of standard output.
void FakePlatform::SetTerminal(StandardStream stream, bool terminal) {
  (stream == StandardStream::kInput ? stdin_terminal_ : stdout_terminal_) = terminal;
}

void FakePlatform::SetTerminalColumns(int columns) {
  columns_ = columns;
}

void FakePlatform::SetEnvironment(const std::string& name, std::string value) {
  environment_[name] = std::move(value);
}

// Handles of standard streams count towards this limit, but only opening a file is refused because
// of it.
void FakePlatform::SetMaxOpenHandles(int count) {
  max_open_handles_ = count;
}

void FakePlatform::SetStandardInput(std::string input) {
  stdin_ = std::move(input);
}

// ---- Looking at the result -----------------------------------------------

bool FakePlatform::WriteLockHeld(const std::string& path) const {
  const Node* node = Lookup(path);
  return node != nullptr && node->held_by != kNoHandle;
}

bool FakePlatform::Exists(const std::string& path) const {
  // True for a dangling link as well, where Lookup gives null.
  return names_.count(Normalize(path)) != 0;
}

std::optional<std::string> FakePlatform::FileContent(const std::string& path) const {
  const Node* node = Lookup(path);
  if (node == nullptr || node->kind == Kind::kDirectory) return std::nullopt;
  // For a device this is what was written to it, not its remaining input.
  return node->kind == Kind::kFile ? node->content : node->written;
}

bool FakePlatform::ListDirectory(const std::string& path, std::vector<std::string>* names) const {
  const Node* dir = Lookup(path);
  if (dir == nullptr || dir->kind != Kind::kDirectory || dir->unlistable) return false;
  // For "/bbs" the prefix is "/bbs/": "/bbs/a" is listed as "a", while "/bbs/a/b" is skipped for
  // its second slash. The root needs its own case, or the prefix would be "//" and match nothing.
  const std::string prefix = Normalize(path) == "/" ? "/" : Normalize(path) + "/";
  names->clear();
  for (const auto& [name, inode] : names_) {
    if (name.size() > prefix.size() && name.compare(0, prefix.size(), prefix) == 0 &&
        name.find('/', prefix.size()) == std::string::npos) {
      names->push_back(name.substr(prefix.size()));
    }
  }
  return true;
}

// Tests the same conditions as ListDirectory, so that each of its failures has a reason here.
Condition FakePlatform::ListingRefusal(const std::string& path) const {
  const Node* dir = Lookup(path);
  if (dir == nullptr || dir->kind != Kind::kDirectory) return Condition::kPathNotFound;
  return dir->unlistable.value_or(Condition::kOk);
}

std::string FakePlatform::DeviceOutput(HostDevice device) const {
  const Node* node = Lookup(UnixDevicePath(device));
  // An absent device and one that nothing was written to both give an empty string.
  return node != nullptr ? node->written : std::string();
}

std::optional<SerialSettings> FakePlatform::LineSettings(HostDevice device) const {
  const Node* node = Lookup(UnixDevicePath(device));
  return node != nullptr ? node->line : std::nullopt;
}

// Raw mode belongs to the open handle, so closing a handle takes it out of the count.
int FakePlatform::RawHandleCount() const {
  return static_cast<int>(std::count_if(handles_.begin(), handles_.end(),
                                        [](const auto& entry) { return entry.second.raw; }));
}

// ---- Internals -----------------------------------------------------------

FakePlatform::Node FakePlatform::NewNode(Kind kind, std::string content, std::uint64_t inode) {
  Node node;
  node.kind = kind;
  node.content = std::move(content);
  node.inode = inode;
  return node;
}

// Null means either an unknown name or a dangling link; callers that must tell them apart look in
// names_ as well. Nodes are never erased, so at() finds every inode that a name holds.
FakePlatform::Node* FakePlatform::Lookup(const std::string& path) {
  auto it = names_.find(Normalize(path));
  return it == names_.end() || it->second == kNothing ? nullptr : &nodes_.at(it->second);
}

const FakePlatform::Node* FakePlatform::Lookup(const std::string& path) const {
  auto it = names_.find(Normalize(path));
  return it == names_.end() || it->second == kNothing ? nullptr : &nodes_.at(it->second);
}

Condition FakePlatform::RefusalOfNewFile(const std::string& path) const {
  // As on Linux: a link to nothing holds the name; the directory's
  // permissions decide.
  if (names_.count(Normalize(path)) != 0) return Condition::kIoError;
  // In a read-only "/bbs", creating "/bbs/new" is denied.
  const Node* parent = Lookup(Parent(Normalize(path)));
  return parent != nullptr && parent->read_only ? Condition::kAccessDenied : Condition::kOk;
}

Condition FakePlatform::Resolve(const std::string& path, Node** node) {
  *node = Lookup(path);
  // As on Linux, a name that ends in '/' names a directory or nothing.
  const bool names_directory = path.size() > 1 && path.back() == '/';
  // Lookup drops the final slash, so "/bbs/callers.log/" would find the file; the path as given
  // has to be tested here.
  if (*node != nullptr && names_directory && (*node)->kind != Kind::kDirectory) {
    *node = nullptr;
    return Condition::kPathNotFound;
  }
  if (*node != nullptr) return Condition::kOk;
  // With only "/bbs" present, "/none/a" gives kPathNotFound and "/bbs/a" kFileNotFound. A dangling
  // link in an existing directory also ends as kFileNotFound.
  const Node* parent = Lookup(Parent(Normalize(path)));
  if (parent == nullptr || parent->kind != Kind::kDirectory) return Condition::kPathNotFound;
  return Condition::kFileNotFound;
}

std::size_t FakePlatform::DiskUsed() const {
  std::size_t used = 0;
  for (const auto& [inode, node] : nodes_) used += node.content.size();
  return used;
}

// The order of the checks decides what is reported when several apply: a locked file gives
// kLockConflict even when no handle is left.
Condition FakePlatform::OpenExisting(const std::string& host_path, bool writing, OpenedFile* file) {
  Node* node = nullptr;
  if (const Condition found = Resolve(host_path, &node); found != Condition::kOk) return found;
  if (node->kind == Kind::kDirectory) return Condition::kIsDirectory;
  if (writing && node->read_only) return Condition::kAccessDenied;
  // Another process's lock, or the write lock that another open holds.
  if (node->lock == Lock::kWrite || (writing && node->lock == Lock::kRead) ||
      node->held_by != kNoHandle) {
    return Condition::kLockConflict;
  }
  if (static_cast<int>(handles_.size()) >= max_open_handles_) return Condition::kTooManyFiles;
  // Numbers are not reused, so a closed handle can never reach a file opened later.
  const Handle handle = next_handle_++;
  // The handle keeps the inode rather than the path, and so survives the removal of the name.
  handles_[handle] = OpenHandle{node->inode, StandardStream::kInput, writing, 0, false};
  file->handle = handle;
  file->character_device = node->kind == Kind::kCharacterDevice;
  // Files have 1 as the first part and standard streams 0, so the two never compare equal; linked
  // names give the same identity.
  file->identity = FileIdentity{1, {node->inode, 0}};
  return Condition::kOk;
}

// ---- Platform ------------------------------------------------------------

std::optional<std::string> FakePlatform::Environment(std::string_view name) {
  auto it = environment_.find(std::string(name));
  if (it == environment_.end()) return std::nullopt;
  return it->second;
}

bool FakePlatform::IsTerminal(StandardStream stream) {
  const bool input = stream == StandardStream::kInput;
  return input ? stdin_terminal_ : stdout_terminal_;
}

int FakePlatform::TerminalColumns() {
  // The width that was set shows only while standard output is a terminal.
  return stdout_terminal_ ? columns_ : 0;
}

bool FakePlatform::LocaleIsCp437() {
  return false;
}

bool FakePlatform::WriteStandardOutput(std::string_view bytes) {
  stdout_.append(bytes);
  return true;
}

bool FakePlatform::WriteStandardError(std::string_view bytes) {
  stderr_.append(bytes);
  return true;
}

HostConventions FakePlatform::Conventions() {
  return conventions_;
}

// As on Linux: the shell reads a path back as the bytes it was written in.
std::optional<std::string> FakePlatform::ShellPath(const std::string& host_path) {
  return host_path;
}

// As on Linux: no file has a short name of its own.
std::optional<std::string> FakePlatform::ShortName(const std::string& /*host_path*/) {
  return std::nullopt;
}

void FakePlatform::IgnoreBreak() {
  break_ignored_ = true;
}

void FakePlatform::RestoreBreak() {
  break_ignored_ = false;
}

void FakePlatform::WaitForKey() {
  // Returns at once, so a test never blocks; only the number of waits is kept.
  ++key_waits_;
}

std::uint16_t FakePlatform::BuildNumber() {
  return 0x1F3A;
}

Condition FakePlatform::CurrentDrive(Drive* drive) {
  if (!current_drive_) return Condition::kDeviceUnavailable;
  *drive = *current_drive_;
  return Condition::kOk;
}

Condition FakePlatform::QueryDrive(Drive drive) {
  return drives_.count(drive) != 0 ? Condition::kOk : Condition::kDeviceUnavailable;
}

Condition FakePlatform::CurrentDirectory(Drive drive, std::vector<HostName>* directories) {
  const auto it = drives_.find(drive);
  if (it == drives_.end() || it->second.current_directory.empty()) {
    return Condition::kDeviceUnavailable;
  }
  const std::string& root = it->second.root;
  std::string below = Normalize(it->second.current_directory);
  // Root "/srv/d" and directory "/srv/d/games": 7 characters go, leaving "games". Root "/" already
  // ends in its slash, so only 1 goes. If the directory is the root itself, erase stops at the end
  // and leaves an empty string.
  below.erase(0, root == "/" ? 1 : root.size() + 1);
  *directories = DirectoriesOf(below);
  return Condition::kOk;
}

Condition FakePlatform::HostPath(Drive drive, std::span<const PathComponent> components,
                                 PathUse use, std::string* host_path) {
  const auto it = drives_.find(drive);
  // The root handed on ends in exactly one slash: "/srv/d" becomes "/srv/d/", "/" stays. An
  // unknown drive is looked up from "/"; QueryDrive is the call that reports it as missing.
  const std::string root =
      it == drives_.end() || it->second.root == "/" ? "/" : it->second.root + "/";
  FakeDirectories directories(*this);
  return CaseSensitiveHostPath(directories, root, components, use, host_path);
}

std::string FakePlatform::DevicePath(HostDevice device, Access /*access*/) {
  return UnixDevicePath(device);
}

// Needs no handle and looks at neither locks nor permissions; directories have an identity too.
Condition FakePlatform::Identify(const std::string& host_path, FileIdentity* identity) {
  Node* node = nullptr;
  if (const Condition found = Resolve(host_path, &node); found != Condition::kOk) {
    return found;
  }
  *identity = FileIdentity{1, {node->inode, 0}};
  return Condition::kOk;
}

Condition FakePlatform::OpenForReading(const std::string& host_path, OpenedFile* file) {
  return OpenExisting(host_path, false, file);
}

Condition FakePlatform::OpenForWriting(const std::string& host_path, OpenedFile* file) {
  return OpenExisting(host_path, true, file);
}

Condition FakePlatform::HoldWriteLock(Handle handle) {
  const auto it = handles_.find(handle);
  // Only a handle opened for writing on a node can hold the lock, not a standard stream.
  if (it == handles_.end() || !it->second.writing || it->second.inode == 0) {
    return Condition::kIoError;
  }
  Node& node = nodes_.at(it->second.inode);
  // An open is refused while the lock is held, but two handles opened earlier can both ask; the
  // second gets the conflict. Asking again with the handle that holds it succeeds.
  if (node.lock != Lock::kNone || (node.held_by != kNoHandle && node.held_by != handle)) {
    return Condition::kLockConflict;
  }
  if (!node.unlockable) node.held_by = handle;
  return Condition::kOk;
}

Condition FakePlatform::CreateFile(const std::string& host_path) {
  // Tested first, because Resolve strips the slash and could report a name that is free to create.
  if (host_path.size() > 1 && host_path.back() == '/') return Condition::kIsDirectory;
  Node* node = nullptr;
  const Condition found = Resolve(host_path, &node);
  if (found == Condition::kOk) return Condition::kIoError;
  if (found == Condition::kPathNotFound) return found;
  // Must come before AddFile, which would put a new file in place of a dangling link and create
  // one in a read-only directory.
  if (const Condition refused = RefusalOfNewFile(host_path); refused != Condition::kOk) {
    return refused;
  }
  AddFile(host_path, {});
  return Condition::kOk;
}

// Changes nothing. A name that could be created gives kFileNotFound, one that could not gives the
// refusal. Locks are not looked at, so kOk does not promise that OpenForWriting succeeds.
Condition FakePlatform::ProbeWriting(const std::string& host_path) {
  Node* node = nullptr;
  const Condition found = Resolve(host_path, &node);
  if (found == Condition::kFileNotFound) {
    const Condition refused = RefusalOfNewFile(host_path);
    return refused != Condition::kOk ? refused : found;
  }
  if (found != Condition::kOk) return found;
  if (node->kind == Kind::kDirectory) return Condition::kIsDirectory;
  return node->read_only ? Condition::kAccessDenied : Condition::kOk;
}

Condition FakePlatform::ReadFileStart(const std::string& host_path, std::size_t limit,
                                      FileStart* start) {
  *start = FileStart{};
  Node* node = nullptr;
  const Condition found = Resolve(host_path, &node);
  if (found != Condition::kOk) return found;
  // Comes before the test for a file, since a block device has that kind too, and its content is
  // not handed out. Directories and character devices leave the start empty and still report kOk.
  if (node->block_device) {
    start->block_device = true;
  } else if (node->kind == Kind::kFile) {
    *start = FileStart{true, node->content.substr(0, limit), FileIdentity{1, {node->inode, 0}}};
  }
  return Condition::kOk;
}

Condition FakePlatform::OpenStandardStream(StandardStream stream, OpenedFile* file) {
  const bool input = stream == StandardStream::kInput;
  const Handle handle = next_handle_++;
  // Inode 0 marks the stream, and any stream but the input is opened for writing. The limit on
  // open handles is not applied.
  handles_[handle] = OpenHandle{0, stream, !input, 0, false};
  file->handle = handle;
  file->character_device = true;
  file->identity = FileIdentity{0, {input ? 0u : 1u, 0}};
  return Condition::kOk;
}

Condition FakePlatform::SetRawMode(Handle handle) {
  auto it = handles_.find(handle);
  if (it == handles_.end()) return Condition::kIoError;
  it->second.raw = true;
  return Condition::kOk;
}

Condition FakePlatform::ConfigureSerialLine(Handle handle, const SerialSettings& settings) {
  const auto it = handles_.find(handle);
  if (it == handles_.end()) return Condition::kIoError;
  // The settings are kept on the node, so LineSettings still finds them after the handle is
  // closed. A standard stream accepts them without effect.
  if (it->second.inode != 0) nodes_.at(it->second.inode).line = settings;
  return Condition::kOk;
}

ReadResult FakePlatform::Read(Handle handle, std::span<char> into) {
  auto it = handles_.find(handle);
  // A handle is for reading or for writing, never both.
  if (it == handles_.end() || it->second.writing) return {Condition::kIoError, 0};
  OpenHandle& open = it->second;
  if (open.inode == 0) {
    if (stdin_.empty() || into.empty()) return {};
    // Standard input and character devices give one byte a call, however large the buffer, and use
    // it up. Callers therefore have to loop.
    into[0] = stdin_.front();
    stdin_.erase(0, 1);
    return {Condition::kOk, 1};
  }
  Node& node = nodes_.at(open.inode);
  if (node.kind == Kind::kCharacterDevice) {
    if (node.content.empty() || into.empty()) return {};
    into[0] = node.content.front();
    node.content.erase(0, 1);
    return {Condition::kOk, 1};
  }
  // Has to precede the subtraction, which would wrap if another handle has truncated the file
  // below this position. For a file of 10 bytes at offset 8, a buffer of 4 gets 2 bytes, and the
  // next read gets none.
  if (open.offset >= node.content.size()) return {};
  const std::size_t got = std::min(into.size(), node.content.size() - open.offset);
  std::copy_n(node.content.data() + open.offset, got, into.data());
  open.offset += got;
  return {Condition::kOk, got};
}

Condition FakePlatform::Write(Handle handle, std::span<const char> bytes, std::size_t* stored) {
  *stored = 0;
  auto it = handles_.find(handle);
  if (it == handles_.end() || !it->second.writing) return Condition::kIoError;
  OpenHandle& open = it->second;
  std::size_t take = bytes.size();
  std::string* target = nullptr;
  if (open.inode == 0) {
    target = &stdout_;
  } else {
    Node& node = nodes_.at(open.inode);
    // Output to a device is kept apart from its content, or it would come back as input.
    target = node.kind == Kind::kFile ? &node.content : &node.written;
    if (node.kind == Kind::kFile && disk_capacity_) {
      const std::size_t used = DiskUsed();
      // Only bytes past the present end need room. In a file of 10 bytes, writing 6 at offset 8
      // grows it by 4; with room for 1, 3 bytes are taken, of which 2 overwrite and 1 is new.
      const std::size_t growth =
          open.offset + take > node.content.size() ? open.offset + take - node.content.size() : 0;
      // The comparison keeps the subtraction from wrapping when a scene already holds more than
      // the capacity.
      const std::size_t room = *disk_capacity_ > used ? *disk_capacity_ - used : 0;
      if (growth > room) take -= growth - room;
    }
  }
  // Streams and devices have no position and only append. The test for stdout_ comes first because
  // inode 0 has no node to look up.
  if (target == &stdout_ || nodes_.at(open.inode).kind != Kind::kFile) {
    target->append(bytes.data(), take);
  } else {
    if (target->size() < open.offset + take) target->resize(open.offset + take);
    std::copy_n(bytes.data(), take, target->data() + open.offset);
    open.offset += take;
  }
  *stored = take;
  // A short write is reported as a full disk, with the bytes that did fit already stored and
  // counted.
  return take < bytes.size() ? Condition::kDiskFull : Condition::kOk;
}

Condition FakePlatform::Truncate(Handle handle) {
  auto it = handles_.find(handle);
  if (it == handles_.end() || !it->second.writing) return Condition::kIoError;
  if (it->second.inode != 0) {
    Node& node = nodes_.at(it->second.inode);
    // Devices keep their content, which is input not yet read, and the call still succeeds.
    if (node.kind == Kind::kFile) node.content.clear();
  }
  // Only this handle goes back to the start; others on the same file keep their positions.
  it->second.offset = 0;
  return Condition::kOk;
}

Condition FakePlatform::Close(Handle handle) {
  const auto it = handles_.find(handle);
  if (it == handles_.end()) return Condition::kIoError;
  if (it->second.inode != 0) {
    Node& node = nodes_.at(it->second.inode);
    // Frees the lock only if this handle holds it. Without this, every later open of the file
    // would end in kLockConflict.
    if (node.held_by == handle) node.held_by = kNoHandle;
  }
  // Comes last, as the inode is read through the iterator. A second Close finds no entry and gives
  // kIoError.
  handles_.erase(it);
  return Condition::kOk;
}

}  // namespace brindlex::platform
