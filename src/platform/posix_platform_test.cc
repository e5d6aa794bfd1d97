/*
 * Drives the Platform that NewPlatform() returns against real files, links, devices, FIFOs, locks
 * and pseudo-terminals, and checks the Condition, the bytes and the counts that come back. The
 * fixture gives a test its own directory and platform; handles opened through that platform are
 * used and then closed through it. Resource limits, capabilities and the current directory are
 * changed in forked children, which report through their exit status so that the test process
 * keeps its own state. A second forked process holds locks where a conflict is needed, because a
 * process does not conflict with its own fcntl locks. RetryInterrupted is tested apart from the
 * platform, with scripted errno values.
 */
#include "platform/platform.h"
#include "platform/posix_retry.h"

#include <fcntl.h>
#include <linux/capability.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <functional>
#include <ios>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "support/test_support.h"

namespace brindlex::platform {
namespace {

using testing::ReadFileBytes;
using testing::TempDir;
using testing::WriteFileBytes;

// Conditions are compared as text, so that a failed expectation prints the name and not a number.
std::string Name(Condition condition) {
  return std::string(ConditionName(condition));
}

void SleepMilliseconds(long milliseconds) {
  // The nanosecond field must stay below one second, hence the split: 1500 becomes 1 s and
  // 500,000,000 ns. A signal cuts the pause short, since the remaining time is not asked for.
  const timespec pause{milliseconds / 1000, (milliseconds % 1000) * 1'000'000};
  nanosleep(&pause, nullptr);
}

// Runs body in a forked child; its exit status, or 128 + the signal that
// ended it. Used where a test changes process-wide state or may be killed.
int InChild(const std::function<int()>& body) {
  const pid_t pid = fork();
  // _exit() runs no atexit handlers, static destructors or stdio flushes, so what the child
  // inherited from the test process is not finished twice. Only the low 8 bits of the result reach
  // the parent, so a body must return small numbers, below 128 if they are to differ from a
  // signal.
  if (pid == 0) _exit(body());
  int status = 0;
  waitpid(pid, &status, 0);
  // A child ended by SIGINT (2) gives 130, one that returned 7 gives 7.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Another process that holds a lock on a file while the object lives.
class LockHolder {
 public:
  // The record kinds are fcntl() locks, which belong to a process; the flock() kinds belong to an
  // open file description. The two are separate mechanisms, so each is tried in a shared and an
  // exclusive form.
  enum class Kind { kRecordRead, kRecordWrite, kFlockShared, kFlockExclusive };

  // The child takes the lock and answers with one byte on ready_, then waits on release_. The
  // constructor returns only after that answer, so the lock is already held, or already refused,
  // when the caller goes on.
  LockHolder(const std::string& path, Kind kind) {
    if (pipe(ready_) != 0 || pipe(release_) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(ready_[0]);
      // The child must drop its own copy of the writing end. While it held one, its read below
      // could never see the end of the pipe, and the destructor would wait forever.
      close(release_[1]);
      char answer = Take(path, kind) ? 'y' : 'n';
      if (write(ready_[1], &answer, 1) != 1) _exit(1);
      // Nothing is ever written to release_: the read blocks until the parent closes its end and
      // then returns 0. Leaving the process is what gives up the lock.
      while (read(release_[0], &answer, 1) > 0) {
      }
      _exit(0);
    }
    // Without this the parent would itself keep ready_ open for writing, and its read would hang
    // if the child died before answering. As it is, the read returns 0 and locked_ stays false.
    close(ready_[1]);
    close(release_[0]);
    char answer = 'n';
    locked_ = read(ready_[0], &answer, 1) == 1 && answer == 'y';
  }

  ~LockHolder() {
    // Closing release_ has to come before waitpid(), as it is what lets the child exit. Once the
    // wait is over the lock is gone, so the next holder on the same file starts afresh. If
    // construction stopped before the fork, pid_ is still -1 and there is nobody to wait for.
    close(release_[1]);
    close(ready_[0]);
    if (pid_ > 0) waitpid(pid_, nullptr, 0);
  }

  // False also when a pipe, the fork or the open of the file failed, so tests check it before they
  // rely on a conflict.
  bool locked() const { return locked_; }

 private:
  // Asks for the lock without waiting, so a conflict shows as false and not as a hang. The
  // descriptor stays open on purpose: closing it would release the lock at once, so it lasts until
  // the child exits.
  static bool Take(const std::string& path, Kind kind) {
    const int fd = open(path.c_str(), O_RDWR);
    if (fd < 0) return false;
    if (kind == Kind::kFlockShared) return flock(fd, LOCK_SH | LOCK_NB) == 0;
    if (kind == Kind::kFlockExclusive) return flock(fd, LOCK_EX | LOCK_NB) == 0;
    // The zeroed start and length cover the whole file, since a length of 0 reaches to its end
    // however far it grows.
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

class PosixPlatformTest : public ::testing::Test {
 protected:
  // The test framework builds a new fixture for each test, so no open handle or terminal mode is
  // carried over in os_ from one test to the next.
  PosixPlatformTest() : os_(NewPlatform()) {}

  // The condition of an open; a handle it yields is closed again.
  Condition OpenAndClose(const std::string& path, bool for_writing) {
    OpenedFile file;
    const Condition condition =
        for_writing ? os_->OpenForWriting(path, &file) : os_->OpenForReading(path, &file);
    if (condition == Condition::kOk) os_->Close(file.handle);
    return condition;
  }

  // Declared before os_, so the platform is destroyed first, while the directory object still
  // exists.
  TempDir dir_;
  std::unique_ptr<Platform> os_;
};

// The refusal depends on which part of the path is missing. With "sub" present, "sub/missing.txt"
// lacks only its last name and is kFileNotFound; "nodir/missing.txt" lacks a directory and is
// kPathNotFound, as is "file.txt/x", where a plain file stands in a directory's place. The same
// answers hold for writing, so opening for writing must not create a missing file, nor the target
// of a dangling link.
TEST_F(PosixPlatformTest, OpenRefusalsNameTheirReason) {
  WriteFileBytes(dir_ / "file.txt", "data");
  ASSERT_EQ(mkdir((dir_ / "sub").c_str(), 0777), 0);
  ASSERT_EQ(symlink("nowhere", (dir_ / "dangling").c_str()), 0);
  struct Case {
    const char* path;
    Condition expected;
  } const cases[] = {
      {"missing.txt", Condition::kFileNotFound},
      {"dangling", Condition::kFileNotFound},
      {"sub/missing.txt", Condition::kFileNotFound},
      {"nodir/missing.txt", Condition::kPathNotFound},
      {"nodir/deeper/missing.txt", Condition::kPathNotFound},
      {"file.txt/x", Condition::kPathNotFound},
      {"sub", Condition::kIsDirectory},
  };
  for (const Case& c : cases) {
    for (const bool for_writing : {false, true}) {
      EXPECT_EQ(Name(OpenAndClose(dir_ / c.path, for_writing)), Name(c.expected))
          << c.path << (for_writing ? " for writing" : " for reading");
    }
  }
}

// Drops the capabilities that let root pass over permission bits, so that
// they bind this process as they bind any other user.
bool DropPermissionOverride() {
  // Process id 0 means the caller itself. Version 3 of the interface splits each capability set
  // into 32-bit words, which is why data is an array.
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
  if (syscall(SYS_capget, &header, data) != 0) return false;
  // Both have to go: CAP_DAC_READ_SEARCH alone would still let root read a file of mode 0. The
  // sets were fetched first, so all other capabilities are written back as they were.
  // CAP_DAC_READ_SEARCH is number 2, so its bit is 1U << 2 in word 0.
  for (const int capability : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH}) {
    data[capability / 32].effective &= ~(1U << (capability % 32));
  }
  return syscall(SYS_capset, &header, data) == 0;
}

TEST_F(PosixPlatformTest, PermissionsRefuseAsAccessDenied) {
  // No write bit for anybody is the read-only attribute: writing is refused
  // for every user, root included, and the file keeps its bytes.
  for (const mode_t mode : {mode_t{0444}, mode_t{0500}, mode_t{0}}) {
    const std::string path = dir_ / "readonly";
    WriteFileBytes(path, "keep");
    ASSERT_EQ(chmod(path.c_str(), mode), 0);
    // Mode 0500 is in the list to show that read and execute bits make no difference; what counts
    // is that no write bit is set.
    EXPECT_EQ(Name(OpenAndClose(path, true)), "kAccessDenied") << std::oct << mode;
    // Readable again first: a user other than root cannot read mode 0.
    ASSERT_EQ(chmod(path.c_str(), 0600), 0);
    EXPECT_EQ(ReadFileBytes(path), "keep") << std::oct << mode;
  }
  // Any one write bit takes the attribute away (root needs none of its
  // own); a read-only directory stays a directory.
  ASSERT_EQ(chmod((dir_ / "readonly").c_str(), 0002), 0);
  // Mode 0002 gives write access to others but not to the owner, so an ordinary user who owns the
  // file would still be refused. Only root can show that the attribute itself is gone.
  if (geteuid() == 0) {
    EXPECT_EQ(Name(OpenAndClose(dir_ / "readonly", true)), "kOk");
  }
  // Mode 0555 has no write bit either, so this also fixes the precedence: being a directory is
  // reported ahead of being read-only.
  ASSERT_EQ(mkdir((dir_ / "sub").c_str(), 0555), 0);
  EXPECT_EQ(Name(OpenAndClose(dir_ / "sub", true)), "kIsDirectory");

  // Reading is refused by the permission bits themselves.
  ASSERT_EQ(chmod((dir_ / "readonly").c_str(), 0), 0);
  // The capabilities are dropped in a child because the test process could not simply take them
  // back. The child's exit status is the Condition as a number; 100 means that the setup failed.
  EXPECT_EQ(InChild([&] {
              if (!DropPermissionOverride()) return 100;
              return static_cast<int>(OpenAndClose(dir_ / "readonly", false));
            }),
            static_cast<int>(Condition::kAccessDenied));
}

TEST_F(PosixPlatformTest, CreateFileMakesAnEmptyFileOnlyWhereNoneIs) {
  EXPECT_EQ(Name(os_->CreateFile(dir_ / "new.txt")), "kOk");
  EXPECT_TRUE(testing::FileExists(dir_ / "new.txt"));
  EXPECT_EQ(ReadFileBytes(dir_ / "new.txt"), "");

  // An existing file is refused with kIoError and must not be emptied on the way, which the bytes
  // read back confirm.
  WriteFileBytes(dir_ / "old.txt", "keep");
  EXPECT_EQ(Name(os_->CreateFile(dir_ / "old.txt")), "kIoError");
  EXPECT_EQ(ReadFileBytes(dir_ / "old.txt"), "keep");

  EXPECT_EQ(Name(os_->CreateFile(dir_ / "nodir/new.txt")), "kPathNotFound");
}

// Opening for writing starts at offset 0 and keeps what is there: "HE" over "hello world" leaves
// "HEllo world".
TEST_F(PosixPlatformTest, WritingKeepsContentAndTruncateCutsAndRewinds) {
  const std::string path = dir_ / "report.txt";
  WriteFileBytes(path, "hello world");
  OpenedFile file;
  ASSERT_EQ(Name(os_->OpenForWriting(path, &file)), "kOk");
  EXPECT_FALSE(file.character_device);
  std::size_t stored = 0;
  ASSERT_EQ(Name(os_->Write(file.handle, std::string_view("HE"), &stored)), "kOk");
  EXPECT_EQ(stored, 2u);
  ASSERT_EQ(Name(os_->Close(file.handle)), "kOk");
  EXPECT_EQ(ReadFileBytes(path), "HEllo world");

  ASSERT_EQ(Name(os_->OpenForWriting(path, &file)), "kOk");
  ASSERT_EQ(Name(os_->Write(file.handle, std::string_view("abc"), &stored)), "kOk");
  // The position is 3 after "abc". Truncate must also move it back to 0, or the next write would
  // land at offset 3 behind a gap of three zero bytes and the file would be 5 bytes long, not 2.
  ASSERT_EQ(Name(os_->Truncate(file.handle)), "kOk");
  ASSERT_EQ(Name(os_->Write(file.handle, std::string_view("z\x1a"), &stored)), "kOk");
  ASSERT_EQ(Name(os_->Close(file.handle)), "kOk");
  EXPECT_EQ(ReadFileBytes(path), std::string("z\x1a"));
}

TEST_F(PosixPlatformTest, ReadDeliversBytesThenZeroAtTheEnd) {
  // The length is given because the embedded zero byte would otherwise end the string after three
  // bytes. The set holds the bytes a text-minded reader might change or stop at: CR, LF, NUL, 0x1a
  // and 0xff.
  const std::string bytes("a\r\n\0\x1a\xff", 6);
  WriteFileBytes(dir_ / "log", bytes);
  OpenedFile file;
  ASSERT_EQ(Name(os_->OpenForReading(dir_ / "log", &file)), "kOk");
  char buffer[512];
  std::size_t got = 0;
  ASSERT_EQ(Name(os_->Read(file.handle, buffer, &got)), "kOk");
  EXPECT_EQ(std::string(buffer, got), bytes);
  // The end of the file is kOk with a count of 0, not a condition of its own.
  ASSERT_EQ(Name(os_->Read(file.handle, buffer, &got)), "kOk");
  EXPECT_EQ(got, 0u);
  os_->Close(file.handle);
}

TEST_F(PosixPlatformTest, DevicesAndFifosAreCharacterDevices) {
  OpenedFile file;
  ASSERT_EQ(Name(os_->OpenForWriting("/dev/null", &file)), "kOk");
  EXPECT_TRUE(file.character_device);
  // /dev/null is no terminal and has no length to cut, yet both calls must report success on it.
  EXPECT_EQ(Name(os_->SetRawMode(file.handle)), "kOk");
  EXPECT_EQ(Name(os_->Truncate(file.handle)), "kOk");
  os_->Close(file.handle);

  // Each end waits for the other, as every reader and writer of a FIFO does;
  // reading goes on until the writer closes. 1: a failed open, 2: wrong bytes.
  const std::string fifo = dir_ / "fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0666), 0);
  EXPECT_EQ(InChild([&] {
              // Opening a FIFO blocks until the other end is opened too. If that never happens,
              // SIGALRM ends the child and the parent sees a wrong status in place of a hang.
              alarm(60);
              std::thread writer([&] {
                const int fd = open(fifo.c_str(), O_WRONLY);
                EXPECT_EQ(write(fd, "k", 1), 1);
                close(fd);
              });
              OpenedFile reading;
              if (os_->OpenForReading(fifo, &reading) != Condition::kOk) return 1;
              // Joining first means that the byte is written and the writer closed before the
              // first read. The byte waits in the FIFO, as the reading end is open; the second
              // read then has to report the end with a count of 0.
              writer.join();
              char bytes[2] = {};
              std::size_t got = 0;
              os_->Read(reading.handle, std::span<char>(bytes, 1), &got);
              if (got != 1 || bytes[0] != 'k' || !reading.character_device) return 2;
              os_->Read(reading.handle, std::span<char>(bytes, 1), &got);
              os_->Close(reading.handle);
              return got == 0 ? 0 : 2;
            }),
            0);
  // The mirrored case: the platform writes and a plain reader collects until the end.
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
              // Close must come before join(): the reader stops only when the last writer is gone.
              // The string is looked at only after the join, so the two threads never touch it at
              // the same time.
              os_->Close(writing.handle);
              reader.join();
              return bytes == "ok" ? 0 : 2;
            }),
            0);
}

TEST_F(PosixPlatformTest, LocksOfAnotherProcessRefuseTheirAccess) {
  using Kind = LockHolder::Kind;
  // An exclusive lock of either mechanism refuses both kinds of access; a shared one refuses
  // writing only.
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
    // The holder lives for one round of the loop, and its destructor waits for the child, so each
    // case begins with an unlocked file.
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
  // Each LockHolder is a temporary that is gone at the end of its statement, so the second request
  // does not meet the first. Both exclusive locks succeed while the two handles are open, which
  // shows that an open leaves no lock behind.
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
      // The platform is built before the descriptors run out, so the shortage meets only the call
      // under test.
      auto os = NewPlatform();
      const rlimit limit{32, 32};
      if (setrlimit(RLIMIT_NOFILE, &limit) != 0) return 100;
      OpenedFile file;
      // 64 attempts against a limit of 32 are sure to exhaust the table; the loop stops at the
      // first refusal and leaves the handles open on purpose.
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
  // Preset to a value no correct write could give, so a failing call that leaves the count alone
  // is noticed.
  std::size_t stored = 99;
  EXPECT_EQ(Name(os_->Write(file.handle, std::string_view("abc"), &stored)), "kDiskFull");
  EXPECT_EQ(stored, 0u);
  os_->Close(file.handle);
}

TEST_F(PosixPlatformTest, FileSizeLimitIsDiskFullWithTheStoredCount) {
  const std::string path = dir_ / "big.txt";
  WriteFileBytes(path, "");
  // 1: killed by nothing but the wrong condition; 2, 3: wrong stored count.
  const int status = InChild([&] {
    // The default action of SIGXFSZ ends the process. It is set before the platform is built, so
    // the child survives only if the platform keeps the signal from acting.
    signal(SIGXFSZ, SIG_DFL);
    auto os = NewPlatform();
    const rlimit limit{1000, 1000};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 100;
    OpenedFile file;
    if (os->OpenForWriting(path, &file) != Condition::kOk) return 101;
    // With a limit of 1000, the first 1000 of the 1500 bytes fit, and the call must report both
    // kDiskFull and the 1000 that were stored. The single byte after that finds no room at all, so
    // its count is 0.
    const std::string bytes(1500, 'x');
    std::size_t stored = 0;
    if (os->Write(file.handle, bytes, &stored) != Condition::kDiskFull) return 1;
    if (stored != 1000) return 2;
    if (os->Write(file.handle, std::string_view("y"), &stored) != Condition::kDiskFull) return 1;
    if (stored != 0) return 3;
    os->Close(file.handle);
    return 0;
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(ReadFileBytes(path), std::string(1000, 'x'));
}

TEST_F(PosixPlatformTest, OutputToAClosedPipeFailsWithoutKilling) {
  const int status = InChild([] {
    int ends[2];
    if (pipe(ends) != 0 || dup2(ends[1], STDOUT_FILENO) < 0) return 100;
    // After both closes, standard output is the only writing end and no reader is left, so a write
    // raises SIGPIPE. Its default action, set below, would end the child with status 141; the
    // expected 0 needs both survival and a reported failure.
    close(ends[0]);
    close(ends[1]);
    signal(SIGPIPE, SIG_DFL);
    auto os = NewPlatform();
    return os->WriteStandardOutput("lost") ? 1 : 0;
  });
  EXPECT_EQ(status, 0);
}

TEST_F(PosixPlatformTest, BreakIsIgnoredUntilRestored) {
  // raise() returns only after the signal has been dealt with, so reaching the return of 7 proves
  // that SIGINT was ignored. In the second child the default action is back, and the signal ends
  // it before that return.
  EXPECT_EQ(InChild([] {
              signal(SIGINT, SIG_DFL);
              auto os = NewPlatform();
              os->IgnoreBreak();
              raise(SIGINT);
              return 7;
            }),
            7);
  EXPECT_EQ(InChild([] {
              signal(SIGINT, SIG_DFL);
              auto os = NewPlatform();
              os->IgnoreBreak();
              os->RestoreBreak();
              raise(SIGINT);
              return 7;
            }),
            128 + SIGINT);
}

// The components of an absolute host path, with their host spelling.
std::vector<PathComponent> HostComponents(const std::string& path) {
  std::vector<PathComponent> components;
  // Starts behind the leading slash. For "/tmp/x" the loop yields "tmp" (1 to 4), then "x" (5 to
  // 6), and stops at 7, past the size of 6. The path "/" yields no component.
  std::size_t begin = 1;
  while (begin <= path.size()) {
    std::size_t end = path.find('/', begin);
    if (end == std::string::npos) end = path.size();
    // Empty stretches, as in "a//b" or after a closing slash, add no component.
    if (end > begin) {
      const std::string name = path.substr(begin, end - begin);
      components.push_back(PathComponent{name, name, name});
    }
    begin = end + 1;
  }
  return components;
}

// When opening, an existing entry wins whatever its case, so "b.txt" finds "B.TXT"; when creating,
// the written spelling is kept even beside such an entry. A name without any match also keeps its
// written spelling.
TEST_F(PosixPlatformTest, HostPathFindsEntriesWhateverTheirCase) {
  WriteFileBytes(dir_ / "a.txt", "");
  WriteFileBytes(dir_ / "B.TXT", "");
  ASSERT_EQ(symlink("nowhere", (dir_ / "dangling").c_str()), 0);
  struct Case {
    const char* dos;
    const char* written;
    PathUse use;
    const char* found;
  } const cases[] = {
      {"A.TXT", "A.TXT", PathUse::kOpen, "a.txt"},
      {"B.TXT", "b.txt", PathUse::kOpen, "B.TXT"},
      {"B.TXT", "b.txt", PathUse::kCreate, "b.txt"},
      {"DANGLING", "dangling", PathUse::kOpen, "dangling"},
      {"NEW.TXT", "New.txt", PathUse::kOpen, "New.txt"},
  };
  for (const Case& c : cases) {
    std::vector<PathComponent> components = HostComponents(dir_.path());
    // The last component carries no host name, unlike those of the directory before it, so
    // HostPath has to settle its spelling itself.
    components.push_back(PathComponent{c.dos, c.written, std::nullopt});
    EXPECT_EQ(os_->HostPath('C', components, c.use), dir_ / c.found) << c.written;
  }
}

TEST_F(PosixPlatformTest, LinksShareTheIdentityOfTheirTarget) {
  WriteFileBytes(dir_ / "target", "t");
  WriteFileBytes(dir_ / "other", "o");
  ASSERT_EQ(symlink((dir_ / "target").c_str(), (dir_ / "soft").c_str()), 0);
  ASSERT_EQ(link((dir_ / "target").c_str(), (dir_ / "hard").c_str()), 0);
  ASSERT_EQ(symlink("nowhere", (dir_ / "dangling").c_str()), 0);
  FileIdentity target, soft, hard, other;
  ASSERT_EQ(Name(os_->Identify(dir_ / "target", &target)), "kOk");
  ASSERT_EQ(Name(os_->Identify(dir_ / "soft", &soft)), "kOk");
  ASSERT_EQ(Name(os_->Identify(dir_ / "hard", &hard)), "kOk");
  ASSERT_EQ(Name(os_->Identify(dir_ / "other", &other)), "kOk");
  // A symbolic link is followed and a hard link is the same file, so both compare equal to the
  // target, while a separate file does not.
  EXPECT_EQ(soft, target);
  EXPECT_EQ(hard, target);
  EXPECT_NE(other, target);
  EXPECT_NE(Name(os_->Identify(dir_ / "dangling", &other)), "kOk");

  OpenedFile file;
  ASSERT_EQ(Name(os_->OpenForReading(dir_ / "soft", &file)), "kOk");
  // The identity recorded by an open must agree with that of Identify, or the two could not be
  // compared with each other.
  EXPECT_EQ(file.identity, target);
  os_->Close(file.handle);
}

TEST_F(PosixPlatformTest, CurrentDirectoryIsGoneWhenRemoved) {
  const std::string inner = dir_ / "cwd";
  ASSERT_EQ(mkdir(inner.c_str(), 0777), 0);
  // The temporary directory may be reached through a symbolic link, while the current directory is
  // reported by its resolved path, so the expectation is built from the resolved path too.
  // realpath() allocates the result, which is freed once the components hold their own copies.
  char* real = realpath(inner.c_str(), nullptr);
  ASSERT_NE(real, nullptr);
  std::vector<HostName> expected;
  for (const PathComponent& component : HostComponents(real)) {
    expected.push_back(HostName{*component.host, component.written});
  }
  free(real);
  // 1: wrong directory, 2: a removed directory still reported.
  const int status = InChild([&] {
    auto os = NewPlatform();
    if (chdir(inner.c_str()) != 0) return 100;
    std::vector<HostName> directories;
    if (os->CurrentDirectory('C', &directories) != Condition::kOk || directories != expected) {
      return 1;
    }
    // Linux lets a process remove its own current directory; asking for it afterwards must fail
    // and not repeat the earlier answer.
    if (rmdir(inner.c_str()) != 0) return 101;
    if (os->CurrentDirectory('C', &directories) != Condition::kDeviceUnavailable) return 2;
    return 0;
  });
  EXPECT_EQ(status, 0);
}

TEST_F(PosixPlatformTest, CurrentDirectoryOfAnyLength) {
  // Longer than any first guess at its length: 20 levels of 100 bytes.
  std::string deep = dir_.path();
  for (int level = 0; level < 20; ++level) {
    // Each level adds a slash and 100 bytes, about 2020 in all, which still fits into a single
    // path for mkdir() and chdir(). The names differ in their last letter, so a shortened name or
    // a swapped level would be noticed.
    deep += "/" + std::string(99, 'a') + static_cast<char>('a' + level);
    ASSERT_EQ(mkdir(deep.c_str(), 0777), 0);
  }
  char* real = realpath(deep.c_str(), nullptr);
  ASSERT_NE(real, nullptr);
  std::vector<HostName> expected;
  for (const PathComponent& component : HostComponents(real)) {
    expected.push_back(HostName{*component.host, component.written});
  }
  free(real);
  EXPECT_EQ(InChild([&] {
              auto os = NewPlatform();
              if (chdir(deep.c_str()) != 0) return 100;
              std::vector<HostName> directories;
              return os->CurrentDirectory('C', &directories) == Condition::kOk &&
                             directories == expected
                         ? 0
                         : 1;
            }),
            0);
}

TEST(RetryInterruptedTest, RepeatsOnlyACallThatASignalInterrupted) {
  struct Case {
    const char* what;
    std::vector<int> errors;  // errno of each attempt; 0: it succeeds
    int attempts;
    int last_errno;
  } const cases[] = {
      {"done at once", {0}, 1, 0},
      {"interrupted twice", {EINTR, EINTR, 0}, 3, 0},
      {"another failure", {EIO, 0}, 1, EIO},
      {"interrupted, then another failure", {EINTR, ENOSPC, 0}, 2, ENOSPC},
  };
  for (const Case& c : cases) {
    int attempts = 0;
    const int result = RetryInterrupted([&] {
      // Each attempt takes the next scripted errno. The 0 after a final error is there for an
      // attempt too many: it would succeed, and both the count and the result would show it.
      errno = c.errors[static_cast<std::size_t>(attempts++)];
      return errno == 0 ? 5 : -1;
    });
    EXPECT_EQ(attempts, c.attempts) << c.what;
    EXPECT_EQ(result, c.last_errno == 0 ? 5 : -1) << c.what;
    EXPECT_EQ(errno, c.last_errno) << c.what;

    // The same for a call that fails with a null pointer; a null pointer
    // without errno (the end of a directory) is no failure.
    attempts = 0;
    static int target = 0;
    const int* pointer = RetryInterrupted([&]() -> int* {
      errno = c.errors[static_cast<std::size_t>(attempts++)];
      return errno == 0 ? &target : nullptr;
    });
    EXPECT_EQ(attempts, c.attempts) << c.what;
    EXPECT_EQ(pointer, c.last_errno == 0 ? &target : nullptr) << c.what;
  }
  int attempts = 0;
  // This call leaves errno alone, so the 0 found afterwards comes from the clearing before the
  // attempt. Without that, a stale EINTR could make a plain null pointer look like an interrupted
  // call.
  EXPECT_EQ(RetryInterrupted([&]() -> int* {
              ++attempts;
              return nullptr;
            }),
            nullptr);
  EXPECT_EQ(attempts, 1);
  EXPECT_EQ(errno, 0);
}

TEST_F(PosixPlatformTest, DriveCIsTheRootAndTheOnlyDrive) {
  Drive drive = 0;
  ASSERT_EQ(Name(os_->CurrentDrive(&drive)), "kOk");
  EXPECT_EQ(drive, 'C');
  EXPECT_EQ(Name(os_->QueryDrive('C')), "kOk");
  std::vector<HostName> directories;
  for (const Drive other : {'A', 'D', 'Z'}) {
    EXPECT_EQ(Name(os_->QueryDrive(other)), "kDeviceUnavailable") << other;
    EXPECT_EQ(Name(os_->CurrentDirectory(other, &directories)), "kDeviceUnavailable") << other;
  }
  // The root directory has no components, and its path must still be "/" and not an empty string.
  EXPECT_EQ(os_->HostPath('C', {}, PathUse::kOpen), "/");
}

TEST_F(PosixPlatformTest, EnvironmentMatchesTheWholeName) {
  // The names are prefixes of one another, so a comparison that stops early would return the wrong
  // value. A variable set to nothing gives an empty string, which differs from the nullopt of a
  // missing one, and case matters.
  setenv("BRINDLEX_PT_VAR", "value=1", 1);
  setenv("BRINDLEX_PT_VARX", "longer", 1);
  setenv("BRINDLEX_PT_EMPTY", "", 1);
  EXPECT_EQ(os_->Environment("BRINDLEX_PT_VAR"), "value=1");
  EXPECT_EQ(os_->Environment("BRINDLEX_PT_EMPTY"), "");
  EXPECT_EQ(os_->Environment("BRINDLEX_PT_VA"), std::nullopt);
  EXPECT_EQ(os_->Environment("brindlex_pt_var"), std::nullopt);
  unsetenv("BRINDLEX_PT_VAR");
  unsetenv("BRINDLEX_PT_VARX");
  unsetenv("BRINDLEX_PT_EMPTY");
}

// A pseudo-terminal pair; the test skips where none can be had.
class PosixPlatformTerminalTest : public PosixPlatformTest {
 protected:
  void SetUp() override {
    // O_NOCTTY keeps the pair from becoming the controlling terminal of the test process. The test
    // types and sets the window size through master_; slave_ is its own view of the settings that
    // the platform changes.
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) {
      GTEST_SKIP() << "no pseudo-terminal";
    }
    slave_path_ = ptsname(master_);
    slave_ = open(slave_path_.c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(slave_, 0);
    // Taken before the platform touches the terminal, as IsOriginal() compares against it.
    ASSERT_EQ(tcgetattr(slave_, &original_), 0);
  }
  void TearDown() override {
    // Runs after a skipped SetUp() as well, when slave_ can still be -1.
    if (slave_ >= 0) close(slave_);
    if (master_ >= 0) close(master_);
  }
  // Raw here means no line editing, no echo and no output processing, all three at once.
  bool IsRaw() {
    termios now{};
    tcgetattr(slave_, &now);
    return (now.c_lflag & (ICANON | ECHO)) == 0 && (now.c_oflag & OPOST) == 0;
  }
  bool IsOriginal() {
    termios now{};
    tcgetattr(slave_, &now);
    return now.c_lflag == original_.c_lflag && now.c_iflag == original_.c_iflag &&
           now.c_oflag == original_.c_oflag;
  }

  int master_ = -1;
  int slave_ = -1;
  std::string slave_path_;
  termios original_{};
};

TEST_F(PosixPlatformTerminalTest, RawModeLastsUntilTheLastHandleOnTheTerminalCloses) {
  OpenedFile first, second;
  ASSERT_EQ(Name(os_->OpenForReading(slave_path_, &first)), "kOk");
  ASSERT_EQ(Name(os_->OpenForWriting(slave_path_, &second)), "kOk");
  EXPECT_TRUE(first.character_device);
  ASSERT_EQ(Name(os_->SetRawMode(first.handle)), "kOk");
  // The terminal is already raw at this point. The settings to bring back are those from before
  // the first call, so this one must not record the raw state as the original.
  ASSERT_EQ(Name(os_->SetRawMode(second.handle)), "kOk");
  EXPECT_TRUE(IsRaw());
  // The other handle still needs raw mode, so closing one of the two must change nothing.
  os_->Close(first.handle);
  EXPECT_TRUE(IsRaw());
  os_->Close(second.handle);
  EXPECT_TRUE(IsOriginal());
}

TEST_F(PosixPlatformTerminalTest, TerminalColumnsComeFromTheTerminal) {
  // The width travels back as an exit status, so the cases stay below 254; 254 and 255 stand for a
  // wrong terminal answer and a failed setup. A terminal that gives its width as 0 is passed on as
  // 0.
  struct Case {
    unsigned short columns;
    int expected;
  } const cases[] = {{132, 132}, {40, 40}, {0, 0}};
  for (const Case& c : cases) {
    const winsize size{24, c.columns, 0, 0};
    ASSERT_EQ(ioctl(master_, TIOCSWINSZ, &size), 0);
    EXPECT_EQ(InChild([&] {
                if (dup2(slave_, STDOUT_FILENO) < 0) return 255;
                auto os = NewPlatform();
                return os->IsTerminal(StandardStream::kOutput) ? os->TerminalColumns() : 254;
              }),
              c.expected)
        << c.columns;
  }
  // With a plain file as standard output there is no terminal to ask, and the width must be 0.
  EXPECT_EQ(InChild([&] {
              const int file = open((dir_ / "out").c_str(), O_WRONLY | O_CREAT, 0666);
              if (file < 0 || dup2(file, STDOUT_FILENO) < 0) return 255;
              auto os = NewPlatform();
              return os->IsTerminal(StandardStream::kOutput) ? 254 : os->TerminalColumns();
            }),
            0);
}

TEST_F(PosixPlatformTerminalTest, KeyWaitTakesOneFreshKeyAndRestoresTheTerminal) {
  // The child makes the terminal its own, so a Ctrl-C read with signal keys
  // on would kill it. 1: termios changed, 2: typed-ahead or leftover bytes.
  const pid_t pid = fork();
  // Forked by hand and not through InChild, because the parent has to type while the child waits.
  if (pid == 0) {
    alarm(10);
    signal(SIGINT, SIG_DFL);
    // A new session has no controlling terminal, and the open below, without O_NOCTTY, makes this
    // one its own. Only then can a typed Ctrl-C reach the child as SIGINT.
    if (setsid() < 0) _exit(100);
    const int terminal = open(slave_path_.c_str(), O_RDWR);
    if (terminal < 0 || dup2(terminal, STDIN_FILENO) < 0) _exit(101);
    termios before{};
    tcgetattr(STDIN_FILENO, &before);
    auto os = NewPlatform();
    // Must throw away "typed ahead", sent after about 20 ms, and wait for the bytes sent some 600
    // ms later. Had it returned on the early text, the Ctrl-C would arrive with the signal keys
    // back on and kill the child. The key counts as one although it brings three bytes.
    os->WaitForKey();
    termios after{};
    tcgetattr(STDIN_FILENO, &after);
    if (after.c_lflag != before.c_lflag || after.c_cc[VMIN] != before.c_cc[VMIN] ||
        after.c_cc[VTIME] != before.c_cc[VTIME]) {
      _exit(1);
    }
    // Keeps the child alive past the parent's second write, so that bytes arriving late are still
    // seen by the check below.
    SleepMilliseconds(800);
    int pending = -1;
    _exit(ioctl(STDIN_FILENO, FIONREAD, &pending) == 0 && pending == 0 ? 0 : 2);
  }
  SleepMilliseconds(20);
  ASSERT_EQ(write(master_, "typed ahead", 11), 11);
  // Gives the child time to get into WaitForKey, so that the next bytes count as freshly typed.
  SleepMilliseconds(600);
  ASSERT_EQ(write(master_, "\x03[A", 3), 3);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status)) << "signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace brindlex::platform
