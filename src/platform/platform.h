// SPDX-License-Identifier: MIT
// The one interface through which Brindlex reaches the operating system.
//
// Every call reports what happened as a Condition value; no call throws and no
// call raises a numbered error. Turning a Condition into the numbered error of
// the failing operation is the run-time support's job (src/runtime). The DOS
// rules (name resolution, 8.3, the path limit, forbidden bytes, '.' and '..',
// which names are devices) are the run-time support's too and the same on every
// system; a platform only says what the host has: which drives exist, each
// drive's current directory, which host file a resolved DOS path names, and
// which host device a DOS device is.
//
// Exactly one implementation is linked into the program, chosen by the build;
// NewPlatform() makes it. The fake (testkit/fake/platform.h) is an in-memory
// machine for tests. Every call also has its row in platform_calls.h, from
// which the wrappers and the test kit take it.
#ifndef BRINDLEX_PLATFORM_PLATFORM_H_
#define BRINDLEX_PLATFORM_PLATFORM_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace brindlex::platform {

// What a call reports. kOk is success; every other value names the reason of a
// refusal, in the terms the error tables distinguish.
enum class Condition {
  kOk,
  kFileNotFound,       // the last component of the path does not exist
  kPathNotFound,       // a directory on the path does not exist or is not a directory
  kTooManyFiles,       // no handle is free, in the process or in the system
  kAccessDenied,       // permissions or a read-only file refuse the access
  kIsDirectory,        // the path names a directory, opened as a file
  kLockConflict,       // another process holds a lock or a share against this access
  kWriteProtected,     // the disk or file system takes no writes
  kDirectoryFull,      // a new file cannot get a directory entry, or the disk has no room for it
  kDiskFull,           // a write stored fewer bytes than given: no room, quota or size limit
  kDeviceUnavailable,  // a device or the drive cannot be reached
  kBadName,            // the host cannot hold a file of that name (HostPath)
  // What a disk or device itself reports (the critical errors):
  kNotReady,       // the drive or device is not ready
  kUnknownMedia,   // the disk's media type is unknown
  kOutOfPaper,     // the printer is out of paper
  kWriteFault,     // the device reports a write fault
  kDeviceFailure,  // any other failure that the disk or device reports
  kIoError,        // any other failure
};

// A printable name for diagnostics and test output ("kFileNotFound").
std::string_view ConditionName(Condition condition);

// An open file, as the implementation numbers it. Handles are never reused
// while open; kNoHandle is never a valid handle.
using Handle = int;
inline constexpr Handle kNoHandle = -1;

// What makes two names the same host file, through links of any kind, other
// letter case or another drive letter for the same folder: the file system
// that holds it and the file's number within that file system.
struct FileIdentity {
  std::uint64_t volume = 0;
  std::array<std::uint64_t, 2> file{};
  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

// What a read did: its condition and how many bytes it delivered. Returned
// whole, as the one call made for every block of a file read.
struct ReadResult {
  Condition condition = Condition::kOk;
  std::size_t got = 0;
};

// The result of a successful open.
struct OpenedFile {
  Handle handle = kNoHandle;
  // A character device or a pipe: read and written one byte at a time, 0x1A
  // is ordinary, no cut.
  bool character_device = false;
  FileIdentity identity;
};

// The first bytes of what a host path names, as ReadFileStart finds them.
struct FileStart {
  // A regular file (a disk file): neither a directory, a device nor a pipe.
  bool regular = false;
  std::string bytes;
  // The identity of the regular file whose bytes these are, from the handle
  // that read them: what the name named at that moment (all zero where the
  // system could not tell it).
  FileIdentity identity;
  // A block device (a whole disk or a partition), which is not opened.
  bool block_device = false;
};

// What the host's own command-line programs take for granted.
struct HostConventions {
  // An argument that begins with '/' is an option ("/?"), as one that
  // begins with '-' is.
  bool slash_options = false;
  // The line end of a text file: "\n", or "\r\n".
  std::string_view line_end = "\n";
};

// A serial line's settings, from a device name such as "COM1:9600,N,8,1". A
// field left at 0 keeps what the line has.
struct SerialSettings {
  int speed = 0;      // bits per second
  char parity = 0;    // 'N', 'E' or 'O'
  int data_bits = 0;  // 5 to 8
  int stop_bits = 0;  // 1 or 2
};

// The standard streams a channel can be attached to.
enum class StandardStream { kInput, kOutput };

// A drive letter, 'A' to 'Z'.
using Drive = char;

// A directory of a current directory: as the host spells it, and as the DOS
// path shows it (code page 437 bytes, letters in the case the host has them).
struct HostName {
  std::string host;
  std::string dos;
  friend bool operator==(const HostName&, const HostName&) = default;
};

// One component of a resolved DOS path, after its drive and root.
struct PathComponent {
  std::string dos;      // as the DOS path has it: capitals, 8.3 ("CALLERLO.GS")
  std::string written;  // as the name spelt it, with the same 8.3 changes ("CallerLo.gs")
  // Set for a directory that came from the drive's current directory: the
  // host's own spelling, as CurrentDirectory() reported it.
  std::optional<std::string> host;
};

// What a host path is wanted for: a file that exists (opening, identifying),
// or a file that does not exist yet and is to be created.
enum class PathUse { kOpen, kCreate };

enum class Access { kRead, kWrite };

// The host devices that DOS device names stand for.
enum class HostDevice {
  kNull,      // NUL
  kConsole,   // CON: the controlling terminal or console
  kSerial1,   // AUX, COM1, COM1:
  kSerial2,   // COM2, COM2:
  kSerial3,   // COM3
  kSerial4,   // COM4
  kPrinter1,  // PRN, LPT1, LPT1:
  kPrinter2,  // LPT2, LPT2:
  kPrinter3,  // LPT3, LPT3:
};

class Platform {
 public:
  Platform() = default;
  Platform(const Platform&) = delete;
  Platform& operator=(const Platform&) = delete;
  virtual ~Platform() = default;

  // ---- Process, environment, console -------------------------------------

  // The value of the environment entry that begins exactly with name and '='
  // (case counts), or nullopt when there is none.
  virtual std::optional<std::string> Environment(std::string_view name) = 0;

  // Whether the stream is a terminal. A stream that is not is redirected.
  virtual bool IsTerminal(StandardStream stream) = 0;

  // The terminal's column count when standard output is a terminal that
  // reports one; 0 otherwise.
  virtual int TerminalColumns() = 0;

  // Whether code page 437 bytes can go to the terminal unchanged (the
  // terminal itself shows code page 437) instead of as UTF-8.
  virtual bool LocaleIsCp437() = 0;

  // Writes bytes to standard output, unbuffered, in order with every other
  // write. A failure (a closed pipe, a full disk) is swallowed: it never stops
  // the run and never kills the process. Returns false when not all bytes
  // were written.
  virtual bool WriteStandardOutput(std::string_view bytes) = 0;

  // Writes bytes to standard error as WriteStandardOutput writes them to
  // standard output.
  virtual bool WriteStandardError(std::string_view bytes) = 0;

  // The host's conventions for arguments and text files.
  virtual HostConventions Conventions() = 0;

  // A host path as the command shell reads it back from redirected standard
  // output, or nullopt when the shell could not read it back as the same
  // path. On POSIX the path's own bytes; on Windows the shell reads another
  // process's output in the console's code page.
  virtual std::optional<std::string> ShellPath(const std::string& host_path) = 0;

  // The short name (8.3, code page 437 bytes) that the host gives the last
  // component of an existing host path, when it gives one other than the
  // name itself; nullopt otherwise, and on a host without short names.
  virtual std::optional<std::string> ShortName(const std::string& host_path) = 0;

  // Makes the break key have no effect until RestoreBreak().
  virtual void IgnoreBreak() = 0;
  // Restores the break-key handling that IgnoreBreak() replaced.
  virtual void RestoreBreak() = 0;

  // The key wait after an error. REQUIRES: standard input and standard output
  // are terminals. Pauses about 100 ms, discards pending input, reads one key
  // with line input, echo and signal keys off, discards the rest of a
  // multi-byte key and restores the terminal. Writes nothing.
  virtual void WaitForKey() = 0;

  // The first number of an error location: a 16-bit number, the same for
  // every call and every run of one build.
  virtual std::uint16_t BuildNumber() = 0;

  // ---- Drives and the host mapping ---------------------------------------

  // The drive a name without a drive letter is on. Fails when it cannot be
  // determined.
  virtual Condition CurrentDrive(Drive* drive) = 0;

  // Whether the drive exists: kOk, or the reason it cannot be used
  // (kDeviceUnavailable for a letter that names no drive).
  virtual Condition QueryDrive(Drive drive) = 0;

  // The current directory of the drive, one entry per directory below the
  // drive's root, outermost first (none at the root). Fails when it cannot be
  // determined (for instance it was removed).
  virtual Condition CurrentDirectory(Drive drive, std::vector<HostName>* directories) = 0;

  // The host path of a resolved DOS path: what Identify, OpenForReading,
  // OpenForWriting and CreateFile take. Components with a host spelling keep
  // it. For kOpen the others name what the host has under that name (on a
  // host that tells letter case apart, the entry found as the DOS rules
  // say); for kCreate the last component is the name as written, with the
  // 8.3 changes. An empty last component (a name that ends in a separator)
  // names its directory as a directory. Fails when a directory that must be
  // searched for a name's spelling cannot be read (kIoError, kAccessDenied,
  // kTooManyFiles, ...): a spelling guessed instead could name a second file
  // beside the one the DOS name means. A directory that does not exist is no
  // failure here; the path names nothing, which its open then reports.
  // A component without a host spelling loses its trailing points and
  // spaces (DOS stores "LASTTEN." and "LASTTEN " as LASTTEN, and no host
  // name ends in either); kBadName when nothing is left of it, or when the
  // host reserves the name for a device of its own that no DOS device name
  // stands for, so that no file the host cannot handle is ever made.
  virtual Condition HostPath(Drive drive, std::span<const PathComponent> components, PathUse use,
                             std::string* host_path) = 0;

  // The host path of a device, for opening it in this direction.
  virtual std::string DevicePath(HostDevice device, Access access) = 0;

  // The identity of the file a host path names (following links). Fails when
  // the path names nothing.
  virtual Condition Identify(const std::string& host_path, FileIdentity* identity) = 0;

  // ---- Files -------------------------------------------------------------

  // A look at a file before it is written over. When the path names a
  // regular file: its first bytes, up to `limit`, read through a handle of
  // its own that is closed again, the file's bytes and times unchanged.
  // Anything else (a directory, a device, a pipe) is neither opened nor read:
  // kOk, not regular, no bytes (a block device says so). Locks are not
  // probed. Fails as an open or a read of the file fails (kFileNotFound when
  // the path names nothing).
  virtual Condition ReadFileStart(const std::string& host_path, std::size_t limit,
                                  FileStart* start) = 0;

  // Opens an existing file or device for reading only. A lock or share of
  // another process that refuses reading gives kLockConflict (probed, never
  // kept or waited for); a directory gives kIsDirectory.
  virtual Condition OpenForReading(const std::string& host_path, OpenedFile* file) = 0;

  // Opens an existing file or device for writing only, keeping its content.
  // Any lock of another process gives kLockConflict; a read-only disk
  // kWriteProtected; a read-only file kAccessDenied, whoever runs the
  // program; a directory kIsDirectory.
  virtual Condition OpenForWriting(const std::string& host_path, OpenedFile* file) = 0;

  // Holds a write lock over the whole of a disk file opened for writing,
  // until its Close, without waiting: every other open of the file for
  // writing, in this process or another, then meets kLockConflict, and so
  // does a lock probe of a reader. kLockConflict when another open holds a
  // lock on the file; kOk, holding nothing, where the file system cannot
  // lock (any other refusal of the lock), and where the system's sharing
  // already refuses a second writer (Windows). Never called on a character
  // device.
  virtual Condition HoldWriteLock(Handle handle) = 0;

  // Creates a new, empty file with normal permissions and closes it again.
  // A file of that name that exists already is kIoError.
  virtual Condition CreateFile(const std::string& host_path) = 0;

  // Whether opening the path for writing, or creating it when it names
  // nothing, would be refused for its permissions, without opening, creating
  // or changing anything. kOk: an existing file that may be written;
  // kFileNotFound: nothing of that name, and its directory takes new files;
  // kPathNotFound, kIsDirectory, kWriteProtected as for an open; kAccessDenied
  // for a read-only file or one that this process may not write, and for a
  // directory that refuses a new file; kIoError for an entry that names
  // nothing but takes the name (a link to nothing), as CreateFile would
  // report it. Locks are not looked at.
  virtual Condition ProbeWriting(const std::string& host_path) = 0;

  // A handle on a standard stream, as a character device; closing it leaves
  // the stream itself open.
  virtual Condition OpenStandardStream(StandardStream stream, OpenedFile* file) = 0;

  // Raw transfer for the handle's life: on a terminal, no line input, no
  // echo, no output processing (restored by Close); nothing on other devices.
  virtual Condition SetRawMode(Handle handle) = 0;

  // Applies a serial line's settings to a serial device, for the handle's
  // life (restored by Close with the raw mode), so that reads never wait for
  // carrier. Nothing on other devices. REQUIRES: SetRawMode(handle) succeeded.
  virtual Condition ConfigureSerialLine(Handle handle, const SerialSettings& settings) = 0;

  // Reads up to into.size() bytes; got = 0 at the physical end and after a
  // refusal.
  virtual ReadResult Read(Handle handle, std::span<char> into) = 0;

  // Writes bytes. A write that stores fewer bytes than given reports
  // kDiskFull with *stored set to what was stored.
  virtual Condition Write(Handle handle, std::span<const char> bytes, std::size_t* stored) = 0;

  // Cuts a disk file to zero length, positioned at its start; nothing on a
  // character device.
  virtual Condition Truncate(Handle handle) = 0;

  // Closes the handle (restoring a terminal put in raw mode). The handle is
  // released even when the close reports a failure.
  virtual Condition Close(Handle handle) = 0;
};

// The platform of the system this program was built for. Only one should
// exist at a time.
std::unique_ptr<Platform> NewPlatform();

}  // namespace brindlex::platform

#endif  // BRINDLEX_PLATFORM_PLATFORM_H_
