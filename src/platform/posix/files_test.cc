// SPDX-License-Identifier: MIT
// The POSIX platform's files beyond the platform contract: permissions for
// root and for other users, locks, devices and FIFOs, and the limits of the
// system.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <ios>
#include <string>
#include <thread>

#include "testkit/posix/testing.h"

namespace brindlex::platform {
namespace {

using testing::ReadFileBytes;
using testing::WriteFileBytes;

// Another process that holds a lock on a file while the object lives.
class LockHolder {
 public:
  enum class Kind { kRecordRead, kRecordWrite, kFlockShared, kFlockExclusive };

  LockHolder(const std::string& path, Kind kind) {
    if (pipe(ready_) != 0 || pipe(release_) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(ready_[0]);
      close(release_[1]);
      char answer = Take(path, kind) ? 'y' : 'n';
      if (write(ready_[1], &answer, 1) != 1) _exit(1);
      while (read(release_[0], &answer, 1) > 0) {
      }
      _exit(0);
    }
    close(ready_[1]);
    close(release_[0]);
    char answer = 'n';
    locked_ = read(ready_[0], &answer, 1) == 1 && answer == 'y';
  }

  ~LockHolder() {
    close(release_[1]);
    close(ready_[0]);
    if (pid_ > 0) waitpid(pid_, nullptr, 0);
  }

  bool locked() const { return locked_; }

 private:
  static bool Take(const std::string& path, Kind kind) {
    const int fd = open(path.c_str(), O_RDWR);
    if (fd < 0) return false;
    if (kind == Kind::kFlockShared) return flock(fd, LOCK_SH | LOCK_NB) == 0;
    if (kind == Kind::kFlockExclusive) return flock(fd, LOCK_EX | LOCK_NB) == 0;
    struct flock range {};
    range.l_type = static_cast<short>(kind == Kind::kRecordRead ? F_RDLCK : F_WRLCK);
    range.l_whence = SEEK_SET;
    return fcntl(fd, F_SETLK, &range) == 0;
  }

  int ready_[2] = {-1, -1};
  int release_[2] = {-1, -1};
  pid_t pid_ = -1;
  bool locked_ = false;
};

TEST_F(PosixPlatformTest, PermissionsRefuseAsAccessDenied) {
  // No write bit for anybody is the read-only attribute: writing is refused
  // for every user, root included, and the file keeps its bytes.
  for (const mode_t mode : {mode_t{0444}, mode_t{0500}, mode_t{0}}) {
    const std::string path = dir_ / "readonly";
    WriteFileBytes(path, "keep");
    ASSERT_EQ(chmod(path.c_str(), mode), 0);
    EXPECT_EQ(Name(OpenAndClose(path, true)), "kAccessDenied") << std::oct << mode;
    // Readable again first: a user other than root cannot read mode 0.
    ASSERT_EQ(chmod(path.c_str(), 0600), 0);
    EXPECT_EQ(ReadFileBytes(path), "keep") << std::oct << mode;
  }
  // Any one write bit takes the attribute away; root needs none of its own,
  // another user is then refused by the kernel, for lack of the owner's.
  ASSERT_EQ(chmod((dir_ / "readonly").c_str(), 0002), 0);
  EXPECT_EQ(Name(OpenAndClose(dir_ / "readonly", true)), geteuid() == 0 ? "kOk" : "kAccessDenied");
  EXPECT_EQ(InChild([&] {
              const PermissionBitsBind bind;
              if (!bind.bound()) return 100;
              return static_cast<int>(OpenAndClose(dir_ / "readonly", true));
            }),
            static_cast<int>(Condition::kAccessDenied));
  ASSERT_EQ(chmod((dir_ / "readonly").c_str(), 0200), 0);
  EXPECT_EQ(Name(OpenAndClose(dir_ / "readonly", true)), "kOk");
  // A read-only directory stays a directory.
  ASSERT_EQ(mkdir((dir_ / "sub").c_str(), 0555), 0);
  EXPECT_EQ(Name(OpenAndClose(dir_ / "sub", true)), "kIsDirectory");

  // Reading is refused by the permission bits themselves.
  ASSERT_EQ(chmod((dir_ / "readonly").c_str(), 0), 0);
  EXPECT_EQ(InChild([&] {
              const PermissionBitsBind bind;
              if (!bind.bound()) return 100;
              return static_cast<int>(OpenAndClose(dir_ / "readonly", false));
            }),
            static_cast<int>(Condition::kAccessDenied));
}

TEST_F(PosixPlatformTest, DevicesAndFifosAreCharacterDevices) {
  OpenedFile file;
  ASSERT_EQ(Name(os_->OpenForWriting("/dev/null", &file)), "kOk");
  EXPECT_TRUE(file.character_device);
  EXPECT_EQ(Name(os_->SetRawMode(file.handle)), "kOk");
  EXPECT_EQ(Name(os_->Truncate(file.handle)), "kOk");
  os_->Close(file.handle);

  // Each end waits for the other, as every reader and writer of a FIFO does;
  // reading goes on until the writer closes. 1: a failed open, 2: wrong bytes,
  // 3: the other end's write failed.
  const std::string fifo = dir_ / "fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0666), 0);
  EXPECT_EQ(InChild([&] {
              alarm(60);
              bool written = false;
              std::thread writer([&] {
                const int fd = open(fifo.c_str(), O_WRONLY);
                written = write(fd, "k", 1) == 1;
                close(fd);
              });
              OpenedFile reading;
              if (os_->OpenForReading(fifo, &reading) != Condition::kOk) return 1;
              writer.join();
              if (!written) return 3;
              char bytes[2] = {};
              if (os_->Read(reading.handle, std::span<char>(bytes, 1)).got != 1 ||
                  bytes[0] != 'k' || !reading.character_device) {
                return 2;
              }
              const std::size_t got = os_->Read(reading.handle, std::span<char>(bytes, 1)).got;
              os_->Close(reading.handle);
              return got == 0 ? 0 : 2;
            }),
            0);
  EXPECT_EQ(InChild([&] {
              alarm(60);
              std::string bytes;
              std::thread reader([&] {
                const int fd = open(fifo.c_str(), O_RDONLY);
                char byte = 0;
                while (read(fd, &byte, 1) == 1) bytes += byte;
                close(fd);
              });
              OpenedFile writing;
              if (os_->OpenForWriting(fifo, &writing) != Condition::kOk) return 1;
              std::size_t stored = 0;
              os_->Write(writing.handle, std::string_view("ok"), &stored);
              os_->Close(writing.handle);
              reader.join();
              return bytes == "ok" ? 0 : 2;
            }),
            0);
}

// A look at the start of a file opens no device and no FIFO (which would
// wait for a writer) and leaves the file's times as they were.
TEST_F(PosixPlatformTest, TheStartOfAFileIsReadOnlyFromARegularFileAndKeepsItsTimes) {
  const std::string fifo = dir_ / "fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0666), 0);
  EXPECT_EQ(InChild([&] {
              alarm(60);
              FileStart start;
              if (os_->ReadFileStart(fifo, 65536, &start) != Condition::kOk) return 1;
              if (os_->ReadFileStart("/dev/null", 65536, &start) != Condition::kOk) return 1;
              return start.regular || !start.bytes.empty() ? 2 : 0;
            }),
            0);

  const std::string log = dir_ / "callers.log";
  WriteFileBytes(log, "CALLER #1\r\n");
  const timespec times[2] = {{1000000000, 0}, {1000000000, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, log.c_str(), times, 0), 0);
  FileStart start;
  ASSERT_EQ(Name(os_->ReadFileStart(log, 65536, &start)), "kOk");
  EXPECT_TRUE(start.regular);
  EXPECT_EQ(start.bytes, "CALLER #1\r\n");
  struct stat status {};
  ASSERT_EQ(stat(log.c_str(), &status), 0);
  EXPECT_EQ(status.st_mtim.tv_sec, 1000000000);
  EXPECT_EQ(status.st_atim.tv_sec, 1000000000);
}

TEST_F(PosixPlatformTest, LocksOfAnotherProcessRefuseTheirAccess) {
  using Kind = LockHolder::Kind;
  struct Case {
    Kind kind;
    const char* name;
    Condition reading;
    Condition writing;
  } const cases[] = {
      {Kind::kRecordWrite, "fcntl write lock", Condition::kLockConflict, Condition::kLockConflict},
      {Kind::kRecordRead, "fcntl read lock", Condition::kOk, Condition::kLockConflict},
      {Kind::kFlockExclusive, "exclusive flock", Condition::kLockConflict,
       Condition::kLockConflict},
      {Kind::kFlockShared, "shared flock", Condition::kOk, Condition::kLockConflict},
  };
  const std::string path = dir_ / "shared.dat";
  WriteFileBytes(path, "data");
  for (const Case& c : cases) {
    LockHolder holder(path, c.kind);
    ASSERT_TRUE(holder.locked()) << c.name;
    EXPECT_EQ(Name(OpenAndClose(path, false)), Name(c.reading)) << c.name;
    EXPECT_EQ(Name(OpenAndClose(path, true)), Name(c.writing)) << c.name;
  }
}

TEST_F(PosixPlatformTest, AnOpenHandleKeepsNoLock) {
  const std::string path = dir_ / "shared.dat";
  WriteFileBytes(path, "data");
  OpenedFile reading;
  OpenedFile writing;
  ASSERT_EQ(Name(os_->OpenForReading(path, &reading)), "kOk");
  ASSERT_EQ(Name(os_->OpenForWriting(path, &writing)), "kOk");
  EXPECT_TRUE(LockHolder(path, LockHolder::Kind::kRecordWrite).locked());
  EXPECT_TRUE(LockHolder(path, LockHolder::Kind::kFlockExclusive).locked());
  os_->Close(reading.handle);
  os_->Close(writing.handle);
}

TEST_F(PosixPlatformTest, NoFreeHandleIsTooManyFiles) {
  const std::string existing = dir_ / "existing";
  WriteFileBytes(existing, "x");
  struct Case {
    const char* name;
    std::function<Condition(Platform&)> call;
  } const cases[] = {
      {"OpenForReading",
       [&](Platform& os) {
         OpenedFile file;
         return os.OpenForReading(existing, &file);
       }},
      {"OpenForWriting",
       [&](Platform& os) {
         OpenedFile file;
         return os.OpenForWriting(existing, &file);
       }},
      {"CreateFile", [&](Platform& os) { return os.CreateFile(dir_ / "new"); }},
      {"OpenStandardStream",
       [&](Platform& os) {
         OpenedFile file;
         return os.OpenStandardStream(StandardStream::kOutput, &file);
       }},
  };
  for (const Case& c : cases) {
    const int status = InChild([&] {
      auto os = NewPlatform();
      const rlimit limit{32, 32};
      if (setrlimit(RLIMIT_NOFILE, &limit) != 0) return 100;
      OpenedFile file;
      for (int opened = 0; opened < 64; ++opened) {
        if (os->OpenForReading("/dev/null", &file) != Condition::kOk) break;
      }
      return static_cast<int>(c.call(*os));
    });
    EXPECT_EQ(status, static_cast<int>(Condition::kTooManyFiles)) << c.name;
  }
}

// A device that is always full: the system's "no space left", on a character
// device as on a disk.
TEST_F(PosixPlatformTest, NoSpaceLeftIsDiskFull) {
  OpenedFile file;
  if (OpenAndClose("/dev/full", true) != Condition::kOk) GTEST_SKIP() << "no /dev/full";
  ASSERT_EQ(Name(os_->OpenForWriting("/dev/full", &file)), "kOk");
  std::size_t stored = 99;
  EXPECT_EQ(Name(os_->Write(file.handle, std::string_view("abc"), &stored)), "kDiskFull");
  EXPECT_EQ(stored, 0u);
  os_->Close(file.handle);
}

}  // namespace
}  // namespace brindlex::platform
