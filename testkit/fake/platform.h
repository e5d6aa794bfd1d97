// SPDX-License-Identifier: MIT
// FakePlatform: an in-memory machine for tests. It holds a small file system
// (directories, files, character devices) that behaves as a Linux one does
// (names tell letter case apart; drive C: is "/"), the standard streams and
// the environment. It fails only where its scene says so (a missing file, a
// read-only file, a lock, a full disk); FaultInjector (fake/faults.h) makes
// any call fail, CallRecorder (fake/record.h) records the calls.
#ifndef BRINDLEX_TESTKIT_FAKE_PLATFORM_H_
#define BRINDLEX_TESTKIT_FAKE_PLATFORM_H_

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/platform_calls.h"

namespace brindlex::platform {

class FakePlatform : public Platform {
 public:
  FakePlatform();

  // ---- Setting the scene -------------------------------------------------
  // Paths are absolute host paths; missing parent directories are made.
  void AddDirectory(const std::string& path);
  void AddFile(const std::string& path, std::string content);
  // A character device; reads deliver `input` one byte per call, then 0 bytes.
  void AddCharacterDevice(const std::string& path, std::string input = {});
  // A block device (a disk): a regular file in all but its kind, which
  // ReadFileStart reports.
  void AddBlockDevice(const std::string& path, std::string content = {});
  // The host device behind a DOS device, at the path DevicePath() gives.
  void AddDevice(HostDevice device, std::string input = {});
  // A second name for an existing file (a link): same identity, same bytes.
  void AddLink(const std::string& path, const std::string& target);
  // A link to nothing: the entry is there (a listing shows it, a new file
  // cannot take its name), but opening it finds no file.
  void AddDanglingLink(const std::string& path);
  void Remove(const std::string& path);
  // Opening a file for writing is refused with kAccessDenied; a directory
  // refuses new files so.
  void SetReadOnly(const std::string& path, bool read_only = true);
  // Another process holds a lock on the file. A write lock refuses reading
  // and writing, a read lock refuses writing.
  enum class Lock { kNone, kRead, kWrite };
  void SetLock(const std::string& path, Lock lock);
  // The file's file system cannot lock: HoldWriteLock holds nothing there.
  void SetUnlockable(const std::string& path);
  // Writes beyond this many bytes in all files are short (disk full).
  void SetDiskCapacity(std::size_t bytes);
  // The files may grow by this many bytes in all from now on.
  void SetFreeSpace(std::size_t bytes) { SetDiskCapacity(DiskUsed() + bytes); }
  // Drive C: is the directory "/", and the current drive. Another drive is a
  // host directory of its own, with its own current directory.
  void SetCurrentDirectory(std::string path);  // of C:, default "/bbs"; "" makes it unknown
  void AddDrive(Drive drive, std::string root, std::string current_directory);
  void SetCurrentDrive(std::optional<Drive> drive);  // nullopt: cannot be determined
  // Listing the directory fails for this reason (its entries can still be
  // found by name).
  void SetUnlistable(const std::string& path, Condition reason = Condition::kIoError);
  void SetTerminal(StandardStream stream, bool terminal);
  void SetTerminalColumns(int columns);
  void SetEnvironment(const std::string& name, std::string value);
  void SetMaxOpenHandles(int count);
  // What reads of standard input deliver, one byte per read.
  void SetStandardInput(std::string input);
  // The host's conventions (by default those of Linux).
  void SetConventions(HostConventions conventions) { conventions_ = conventions; }

  // ---- Looking at the result ---------------------------------------------
  bool Exists(const std::string& path) const;
  // The bytes of a file (through a link too), or nullopt.
  std::optional<std::string> FileContent(const std::string& path) const;
  const std::string& StandardOutput() const { return stdout_; }
  const std::string& StandardError() const { return stderr_; }
  // The names in a directory, "." and ".." left out, in byte order; false
  // for a path that names no directory that can be listed.
  bool ListDirectory(const std::string& path, std::vector<std::string>* names) const;
  // Why ListDirectory(path) fails: the reason SetUnlistable gave, or
  // kPathNotFound for a path that names no directory.
  Condition ListingRefusal(const std::string& path) const;
  // What was written to a device added with AddDevice.
  std::string DeviceOutput(HostDevice device) const;
  // The line settings last applied to a device, or nullopt.
  std::optional<SerialSettings> LineSettings(HostDevice device) const;
  int OpenHandleCount() const { return static_cast<int>(handles_.size()); }
  int KeyWaits() const { return key_waits_; }
  bool BreakIgnored() const { return break_ignored_; }
  // Whether an open handle holds the write lock of HoldWriteLock on the file.
  bool WriteLockHeld(const std::string& path) const;
  // Handles that were put in raw mode and are still open.
  int RawHandleCount() const;

  // ---- Platform ----------------------------------------------------------
  BRINDLEX_PLATFORM_CALLS(BRINDLEX_PLATFORM_OVERRIDE)

 private:
  enum class Kind { kDirectory, kFile, kCharacterDevice };
  struct Node {
    Kind kind = Kind::kFile;
    std::string content;  // file bytes, or device input still to deliver
    std::string written;  // device output
    bool read_only = false;
    std::optional<Condition> unlistable;  // why listing it fails
    Lock lock = Lock::kNone;              // another process's
    bool unlockable = false;
    bool block_device = false;   // a kFile that ReadFileStart reports as a block device
    Handle held_by = kNoHandle;  // the open whose HoldWriteLock holds it
    std::uint64_t inode = 0;
    std::optional<SerialSettings> line;  // a device's line settings
  };
  struct OpenHandle {
    std::uint64_t inode = 0;  // 0: a standard stream
    StandardStream stream = StandardStream::kInput;
    bool writing = false;
    std::size_t offset = 0;
    bool raw = false;
  };
  static constexpr std::uint64_t kNothing = 0;
  static Node NewNode(Kind kind, std::string content, std::uint64_t inode);
  // Why a new file cannot be made at a path that names nothing (kOk when it can).
  Condition RefusalOfNewFile(const std::string& path) const;
  Node* Lookup(const std::string& path);
  const Node* Lookup(const std::string& path) const;
  Condition Resolve(const std::string& path, Node** node);
  Condition OpenExisting(const std::string& host_path, bool writing, OpenedFile* file);
  std::size_t DiskUsed() const;

  std::map<std::uint64_t, Node> nodes_;         // by inode
  std::map<std::string, std::uint64_t> names_;  // path -> inode; kNothing for a dangling link
  std::uint64_t next_inode_ = 1;
  std::map<Handle, OpenHandle> handles_;
  Handle next_handle_ = 3;
  int max_open_handles_ = 1000;
  std::optional<std::size_t> disk_capacity_;
  struct DriveState {
    std::string root;
    std::string current_directory;  // "" when unknown
  };
  std::map<Drive, DriveState> drives_;
  std::optional<Drive> current_drive_ = 'C';
  bool stdin_terminal_ = false;
  bool stdout_terminal_ = false;
  int columns_ = 0;
  std::map<std::string, std::string> environment_;
  std::string stdout_;
  std::string stderr_;
  HostConventions conventions_;
  std::string stdin_;
  int key_waits_ = 0;
  bool break_ignored_ = false;
};

}  // namespace brindlex::platform

#endif  // BRINDLEX_TESTKIT_FAKE_PLATFORM_H_
