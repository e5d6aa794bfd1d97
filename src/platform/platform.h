// The one interface through which Brindlex reaches the operating system.
//
// Every call reports what happened as a Condition value; no call throws and no
// call raises a numbered error. Turning a Condition into the numbered error of
// the failing operation is the run-time support's job (src/runtime), done in
// one place per kind of call. The POSIX implementation (posix_platform.cc) is
// the only code that includes a system header or looks at errno; the fake
// (fake_platform.h) is an in-memory machine for tests that can fail any call.
#ifndef BRINDLEX_PLATFORM_PLATFORM_H_
#define BRINDLEX_PLATFORM_PLATFORM_H_

#include <cstddef>
#include <cstdint>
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
  kTooManyFiles,       // no handle is free (EMFILE, ENFILE)
  kAccessDenied,       // permissions refuse the access (EACCES, EPERM)
  kIsDirectory,        // the path names a directory, opened as a file
  kLockConflict,       // another process holds a lock against this access
  kWriteProtected,     // the file system is read-only (EROFS)
  kDirectoryFull,      // a new file cannot get a directory entry (ENOSPC, EDQUOT on create)
  kDiskFull,           // a write stored fewer bytes than given, or ENOSPC, EDQUOT, EFBIG
  kDeviceUnavailable,  // a device or the drive cannot be reached
  kIoError,            // any other failure
};

// A printable name for diagnostics and test output ("kFileNotFound").
std::string_view ConditionName(Condition condition);

// An open file, as the implementation numbers it. Handles are never reused
// while open; kNoHandle is never a valid handle.
using Handle = int;
inline constexpr Handle kNoHandle = -1;

// What makes two names the same host file (same device and inode).
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

// The result of a successful open.
struct OpenedFile {
  Handle handle = kNoHandle;
  // A character device or a FIFO: read and written one byte at a time, 0x1A is
  // ordinary, no cut.
  bool character_device = false;
  FileIdentity identity;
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

  // Whether the locale's codeset is IBM437/CP437, so that code page 437 bytes
  // can go to the terminal unchanged instead of as UTF-8.
  virtual bool LocaleIsCp437() = 0;

  // Writes bytes to standard output, unbuffered, in order with every other
  // write. A failure (a closed pipe, a full disk) is swallowed: it never stops
  // the run and never kills the process. Returns false when not all bytes
  // were written.
  virtual bool WriteStandardOutput(std::string_view bytes) = 0;

  // Makes the break key (SIGINT) have no effect until RestoreBreak().
  virtual void IgnoreBreak() = 0;
  // Restores the break-key handling that IgnoreBreak() replaced.
  virtual void RestoreBreak() = 0;

  // The key wait after an error. REQUIRES: standard input and standard output
  // are terminals. Pauses about 100 ms, discards pending input, reads one key
  // with canonical mode, echo and signal keys off, discards the rest of a
  // multi-byte key and restores the terminal. Writes nothing.
  virtual void WaitForKey() = 0;

  // A 16-bit number that names the build of the program: the same for every
  // call, every run of one build and every machine it runs on.
  virtual std::uint16_t BuildNumber() = 0;

  // ---- Drives and directories --------------------------------------------

  // The drive-exists query for drive C: (the root directory "/").
  virtual Condition QueryDrive() = 0;

  // The host's current directory, as an absolute host path ("/srv/bbs").
  // Fails when it cannot be determined (for instance it was removed).
  virtual Condition CurrentDirectory(std::string* host_path) = 0;

  // The names in a host directory, "." and ".." left out, in no set order.
  virtual Condition ListDirectory(const std::string& host_dir, std::vector<std::string>* names) = 0;

  // Whether an entry of exactly this spelling exists (without following a
  // final symbolic link).
  virtual bool EntryExists(const std::string& host_path) = 0;

  // The identity of the file a path names (following links). Fails when the
  // path names nothing.
  virtual Condition Identify(const std::string& host_path, FileIdentity* identity) = 0;

  // ---- Files -------------------------------------------------------------

  // Opens an existing file or device for reading only. A write lock held by
  // another process gives kLockConflict (probed, never kept or waited for);
  // a directory gives kIsDirectory.
  virtual Condition OpenForReading(const std::string& host_path, OpenedFile* file) = 0;

  // Opens an existing file or device for writing only, keeping its content.
  // Any lock held by another process gives kLockConflict; a read-only file
  // system kWriteProtected; a directory kIsDirectory.
  virtual Condition OpenForWriting(const std::string& host_path, OpenedFile* file) = 0;

  // Creates a new, empty file with normal permissions and closes it again.
  virtual Condition CreateFile(const std::string& host_path) = 0;

  // A handle on a standard stream, as a character device; closing it leaves
  // the stream itself open.
  virtual Condition OpenStandardStream(StandardStream stream, OpenedFile* file) = 0;

  // Raw transfer for the handle's life: on a terminal, no canonical input, no
  // echo, no output processing (restored by Close); nothing on other devices.
  virtual Condition SetRawMode(Handle handle) = 0;

  // Applies a serial line's settings to a terminal device, for the handle's
  // life (restored by Close with the raw mode). Nothing on other devices.
  // REQUIRES: SetRawMode(handle) succeeded.
  virtual Condition ConfigureSerialLine(Handle handle, const SerialSettings& settings) = 0;

  // Reads up to into.size() bytes; *got = 0 at the physical end.
  virtual Condition Read(Handle handle, std::span<char> into, std::size_t* got) = 0;

  // Writes bytes. A write that stores fewer bytes than given reports
  // kDiskFull with *stored set to what was stored.
  virtual Condition Write(Handle handle, std::span<const char> bytes, std::size_t* stored) = 0;

  // Cuts the file to zero length, positioned at its start.
  virtual Condition Truncate(Handle handle) = 0;

  // Closes the handle (restoring a terminal put in raw mode). The handle is
  // released even when the close reports a failure.
  virtual Condition Close(Handle handle) = 0;
};

}  // namespace brindlex::platform

#endif  // BRINDLEX_PLATFORM_PLATFORM_H_
