// SPDX-License-Identifier: MIT
#include "platform/posix/platform.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "platform/posix/retry.h"

// A caller log may pass 2 GiB, and a file's times 2038, on a 32-bit system
// too: the build asks for 64-bit offsets and times, and gets them.
static_assert(sizeof(off_t) == 8, "off_t must be 64 bits: build with _FILE_OFFSET_BITS=64");
static_assert(sizeof(time_t) == 8, "time_t must be 64 bits: build with _TIME_BITS=64");

namespace brindlex::platform::posix {
namespace {

// The kinds of system call whose errno values are told apart differently.
enum class FailedSyscall {
  kOpen,            // opening or identifying an existing file
  kCreate,          // creating a new file
  kStandardStream,  // duplicating a standard stream
  kLockProbe,       // flock() without waiting
  kRead,
  kWrite,          // write() and ftruncate()
  kOpenDirectory,  // opendir()
  kReadDirectory,  // readdir()
};

// The directory that would hold the last component of path.
std::string ParentOf(const std::string& path) {
  std::string_view name = path;
  while (name.size() > 1 && name.back() == '/') name.remove_suffix(1);
  const std::size_t slash = name.rfind('/');
  return std::string(slash == std::string_view::npos ? std::string_view(".")
                                                     : name.substr(0, slash == 0 ? 1 : slash));
}

// Whether the directory that would hold the last component of path exists,
// which tells "file not found" from "path not found" after an ENOENT.
bool ParentIsDirectory(const std::string& path) {
  const std::string parent = ParentOf(path);
  struct stat status {};
  return RetryInterrupted([&] { return stat(parent.c_str(), &status); }) == 0 &&
         S_ISDIR(status.st_mode);
}

Condition PosixCondition(FailedSyscall call, int error_number, const std::string& path = {}) {
  switch (call) {
    case FailedSyscall::kLockProbe:
      // Any other refusal means the file system cannot lock, so nobody holds a lock.
      return error_number == EWOULDBLOCK ? Condition::kLockConflict : Condition::kOk;
    case FailedSyscall::kRead:
      return error_number == EAGAIN ? Condition::kLockConflict : Condition::kIoError;
    case FailedSyscall::kWrite:
      switch (error_number) {
        case ENOSPC:
        case EDQUOT:
        case EFBIG: return Condition::kDiskFull;
        case EROFS: return Condition::kWriteProtected;
        case EAGAIN: return Condition::kLockConflict;
        default: return Condition::kIoError;
      }
    case FailedSyscall::kOpenDirectory:
    case FailedSyscall::kReadDirectory:
      switch (error_number) {
        case ENOENT:
        case ENOTDIR:
          // Once open, the directory exists: failing to read it is no answer.
          return call == FailedSyscall::kOpenDirectory ? Condition::kPathNotFound
                                                       : Condition::kIoError;
        case EMFILE:
        case ENFILE: return Condition::kTooManyFiles;
        case EACCES:
        case EPERM: return Condition::kAccessDenied;
        default: return Condition::kIoError;
      }
    case FailedSyscall::kStandardStream:
      switch (error_number) {
        case EMFILE:
        case ENFILE: return Condition::kTooManyFiles;
        default: return Condition::kDeviceUnavailable;
      }
    case FailedSyscall::kOpen:
    case FailedSyscall::kCreate:
      switch (error_number) {
        case ENOENT:
          return ParentIsDirectory(path) ? Condition::kFileNotFound : Condition::kPathNotFound;
        case ENOTDIR: return Condition::kPathNotFound;
        case EMFILE:
        case ENFILE: return Condition::kTooManyFiles;
        case EACCES:
        case EPERM: return Condition::kAccessDenied;
        case EISDIR: return Condition::kIsDirectory;
        case EROFS: return Condition::kWriteProtected;
        case ENXIO:
        case ENODEV:
        case ENOTTY: return Condition::kDeviceUnavailable;
        case EAGAIN: return Condition::kLockConflict;  // a lease or a mandatory lock
        case ENOSPC:
        case EDQUOT:
          return call == FailedSyscall::kCreate ? Condition::kDirectoryFull : Condition::kIoError;
        default: return Condition::kIoError;
      }
  }
  return Condition::kIoError;
}

// A regular file whose permission bits grant write to nobody: the read-only
// attribute, which refuses writing to every user, root included.
bool IsReadOnlyFile(const struct stat& status) {
  return S_ISREG(status.st_mode) && (status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

FileIdentity IdentityOf(const struct stat& status) {
  return FileIdentity{static_cast<std::uint64_t>(status.st_dev),
                      {static_cast<std::uint64_t>(status.st_ino), 0}};
}

// Whether another process holds a lock that refuses this access: a write
// lock refuses reading, any lock refuses writing. Both kinds of advisory
// lock are asked; nothing is kept.
Condition ProbeLocks(int fd, bool for_writing) {
  struct flock range {};
  range.l_type = static_cast<short>(for_writing ? F_WRLCK : F_RDLCK);
  range.l_whence = SEEK_SET;
  // Linux: an open-file-description query sees the locks of every other
  // open, including record locks; older kernels only know the per-process
  // query.
  if (RetryInterrupted([&] { return fcntl(fd, F_OFD_GETLK, &range); }) != 0) {
    range = {};
    range.l_type = static_cast<short>(for_writing ? F_WRLCK : F_RDLCK);
    range.l_whence = SEEK_SET;
    if (RetryInterrupted([&] { return fcntl(fd, F_GETLK, &range); }) != 0) range.l_type = F_UNLCK;
  }
  if (range.l_type != F_UNLCK) return Condition::kLockConflict;

  if (RetryInterrupted([&] { return flock(fd, (for_writing ? LOCK_EX : LOCK_SH) | LOCK_NB); }) !=
      0) {
    return PosixCondition(FailedSyscall::kLockProbe, errno);
  }
  RetryInterrupted([&] { return flock(fd, LOCK_UN); });
  return Condition::kOk;
}

Condition OpenExisting(const std::string& host_path, Access access, OpenedFile* file) {
  const bool for_writing = access == Access::kWrite;
  // A FIFO is opened as every reader and writer opens one: reading waits
  // for a writer, writing for a reader. Anything else is opened
  // non-blocking, so that a serial line without carrier cannot hold the
  // open forever.
  struct stat named {};
  const bool named_exists = RetryInterrupted([&] { return stat(host_path.c_str(), &named); }) == 0;
  if (named_exists && for_writing && IsReadOnlyFile(named)) return Condition::kAccessDenied;
  const bool waits = named_exists && S_ISFIFO(named.st_mode);
  const int mode = (for_writing ? O_WRONLY : O_RDONLY) | O_CLOEXEC | O_NOCTTY;
  const int fd =
      RetryInterrupted([&] { return open(host_path.c_str(), waits ? mode : mode | O_NONBLOCK); });
  if (fd < 0) return PosixCondition(FailedSyscall::kOpen, errno, host_path);
  struct stat status {};
  if (RetryInterrupted([&] { return fstat(fd, &status); }) != 0) {
    CloseDescriptor(fd);
    return Condition::kIoError;
  }
  if (S_ISDIR(status.st_mode)) {
    CloseDescriptor(fd);
    return Condition::kIsDirectory;
  }
  const int flags = RetryInterrupted([&] { return fcntl(fd, F_GETFL); });
  if (flags == -1 ||
      RetryInterrupted([&] { return fcntl(fd, F_SETFL, flags & ~O_NONBLOCK); }) == -1) {
    CloseDescriptor(fd);
    return Condition::kIoError;
  }
  if (const Condition lock = ProbeLocks(fd, for_writing); lock != Condition::kOk) {
    CloseDescriptor(fd);
    return lock;
  }
  *file = OpenedFile{fd, S_ISCHR(status.st_mode) || S_ISFIFO(status.st_mode), IdentityOf(status)};
  return Condition::kOk;
}

}  // namespace

bool CloseDescriptor(int fd) {
  return close(fd) == 0 || errno == EINTR;
}

Condition PosixPlatform::Identify(const std::string& host_path, FileIdentity* identity) {
  struct stat status {};
  if (RetryInterrupted([&] { return stat(host_path.c_str(), &status); }) != 0) {
    return PosixCondition(FailedSyscall::kOpen, errno, host_path);
  }
  *identity = IdentityOf(status);
  return Condition::kOk;
}

Condition PosixPlatform::OpenForReading(const std::string& host_path, OpenedFile* file) {
  return OpenExisting(host_path, Access::kRead, file);
}

Condition PosixPlatform::OpenForWriting(const std::string& host_path, OpenedFile* file) {
  return OpenExisting(host_path, Access::kWrite, file);
}

Condition PosixPlatform::CreateFile(const std::string& host_path) {
  const int fd = RetryInterrupted([&] {
    return open(host_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
  });
  if (fd < 0) return PosixCondition(FailedSyscall::kCreate, errno, host_path);
  return CloseDescriptor(fd) ? Condition::kOk : Condition::kIoError;
}

Condition PosixPlatform::ProbeWriting(const std::string& host_path) {
  struct stat status {};
  if (RetryInterrupted([&] { return stat(host_path.c_str(), &status); }) != 0) {
    const Condition missing = PosixCondition(FailedSyscall::kOpen, errno, host_path);
    if (missing != Condition::kFileNotFound) return missing;
    // A link that names nothing still takes the name: creating the file
    // there fails as CreateFile reports a name in use.
    struct stat link {};
    if (RetryInterrupted([&] { return lstat(host_path.c_str(), &link); }) == 0) {
      return Condition::kIoError;
    }
    const std::string parent = ParentOf(host_path);
    if (RetryInterrupted([&] { return access(parent.c_str(), W_OK | X_OK); }) != 0) {
      return PosixCondition(FailedSyscall::kCreate, errno, host_path);
    }
    return Condition::kFileNotFound;
  }
  if (S_ISDIR(status.st_mode)) return Condition::kIsDirectory;
  if (IsReadOnlyFile(status)) return Condition::kAccessDenied;
  if (RetryInterrupted([&] { return access(host_path.c_str(), W_OK); }) != 0) {
    return PosixCondition(FailedSyscall::kOpen, errno, host_path);
  }
  return Condition::kOk;
}

Condition PosixPlatform::ReadFileStart(const std::string& host_path, std::size_t limit,
                                       FileStart* start) {
  *start = FileStart{};
  // Only a regular file is opened: opening a FIFO would wait for a writer,
  // and opening a serial line can change its control lines.
  struct stat named {};
  if (RetryInterrupted([&] { return stat(host_path.c_str(), &named); }) != 0) {
    return PosixCondition(FailedSyscall::kOpen, errno, host_path);
  }
  if (!S_ISREG(named.st_mode)) {
    start->block_device = S_ISBLK(named.st_mode);
    return Condition::kOk;
  }
  // O_NOATIME keeps the access time where this process may ask for it (the
  // file's owner); elsewhere the open goes on without it.
  constexpr int kMode = O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
  int fd = RetryInterrupted([&] { return open(host_path.c_str(), kMode | O_NOATIME); });
  if (fd < 0 && errno == EPERM)
    fd = RetryInterrupted([&] { return open(host_path.c_str(), kMode); });
  if (fd < 0) return PosixCondition(FailedSyscall::kOpen, errno, host_path);
  struct stat status {};
  // The name may have come to name something else since the stat.
  if (RetryInterrupted([&] { return fstat(fd, &status); }) != 0 || !S_ISREG(status.st_mode)) {
    CloseDescriptor(fd);
    return Condition::kOk;
  }
  std::string bytes(limit, '\0');
  std::size_t got = 0;
  while (got < limit) {
    const ssize_t count =
        RetryInterrupted([&] { return read(fd, bytes.data() + got, limit - got); });
    if (count < 0) {
      const Condition failed = PosixCondition(FailedSyscall::kRead, errno);
      CloseDescriptor(fd);
      return failed;
    }
    if (count == 0) break;
    got += static_cast<std::size_t>(count);
  }
  CloseDescriptor(fd);
  bytes.resize(got);
  *start = FileStart{true, std::move(bytes), IdentityOf(status)};
  return Condition::kOk;
}

Condition PosixPlatform::HoldWriteLock(Handle handle) {
  // An open file description lock: it belongs to this open, not to the
  // process, so every other open meets it, and it goes with the last close.
  struct flock range {};
  range.l_type = F_WRLCK;
  range.l_whence = SEEK_SET;  // l_start 0, l_len 0: the whole file, however long it grows
  if (RetryInterrupted([&] { return fcntl(handle, F_OFD_SETLK, &range); }) == 0) {
    return Condition::kOk;
  }
  // Any other refusal (ENOLCK, EINVAL: a file system or a kernel that cannot
  // lock so) means the file is written without a lock, as its probe found.
  return errno == EAGAIN || errno == EACCES ? Condition::kLockConflict : Condition::kOk;
}

Condition PosixPlatform::OpenStandardStream(StandardStream stream, OpenedFile* file) {
  const int source = stream == StandardStream::kInput ? STDIN_FILENO : STDOUT_FILENO;
  const int fd = RetryInterrupted([&] { return fcntl(source, F_DUPFD_CLOEXEC, 0); });
  if (fd < 0) return PosixCondition(FailedSyscall::kStandardStream, errno);
  struct stat status {};
  if (RetryInterrupted([&] { return fstat(fd, &status); }) != 0) {
    CloseDescriptor(fd);
    return Condition::kDeviceUnavailable;
  }
  *file = OpenedFile{fd, true, IdentityOf(status)};
  return Condition::kOk;
}

namespace {

// The rest of a read whose first attempt failed: repeated while a signal
// interrupts it. Kept out of Read, so that a read that succeeds at once pays
// for no frame of it.
[[gnu::noinline]] ReadResult ReadAfterFailure(Handle handle, std::span<char> into) {
  ssize_t count = -1;
  if (errno == EINTR) {
    count = RetryInterrupted([&] { return read(handle, into.data(), into.size()); });
  }
  if (count < 0) return {PosixCondition(FailedSyscall::kRead, errno), 0};
  return {Condition::kOk, static_cast<std::size_t>(count)};
}

}  // namespace

ReadResult PosixPlatform::Read(Handle handle, std::span<char> into) {
  const ssize_t count = read(handle, into.data(), into.size());
  if (count < 0) [[unlikely]] {
    return ReadAfterFailure(handle, into);
  }
  return {Condition::kOk, static_cast<std::size_t>(count)};
}

Condition PosixPlatform::Write(Handle handle, std::span<const char> bytes, std::size_t* stored) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t count =
        RetryInterrupted([&] { return write(handle, bytes.data() + done, bytes.size() - done); });
    if (count < 0) {
      *stored = done;
      return PosixCondition(FailedSyscall::kWrite, errno);
    }
    if (count == 0) break;
    done += static_cast<std::size_t>(count);
  }
  *stored = done;
  return done == bytes.size() ? Condition::kOk : Condition::kDiskFull;
}

Condition PosixPlatform::Truncate(Handle handle) {
  struct stat status {};
  if (RetryInterrupted([&] { return fstat(handle, &status); }) != 0) return Condition::kIoError;
  if (!S_ISREG(status.st_mode)) return Condition::kOk;
  if (RetryInterrupted([&] { return ftruncate(handle, 0); }) != 0) {
    return PosixCondition(FailedSyscall::kWrite, errno);
  }
  return RetryInterrupted([&] { return lseek(handle, 0, SEEK_SET); }) == 0 ? Condition::kOk
                                                                           : Condition::kIoError;
}

Condition PosixPlatform::Close(Handle handle) {
  ReleaseRawMode(handle);
  // The descriptor is released even when close() reports a failure.
  return CloseDescriptor(handle) ? Condition::kOk : Condition::kIoError;
}

Condition DirectoryReadCondition(int error_number, bool opened) {
  return PosixCondition(opened ? FailedSyscall::kReadDirectory : FailedSyscall::kOpenDirectory,
                        error_number);
}

}  // namespace brindlex::platform::posix
