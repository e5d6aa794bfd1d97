// SPDX-License-Identifier: MIT
// Faults of the real system around a run: locks held by other processes, a
// log that grows while it is scanned, a console that goes away.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/test_support.h"

namespace brindlex::testing {
namespace {

const std::string kRule = std::string(60, '\xC4') + "\r\n";

std::string Record(int n) {
  return "CALLER #" + std::to_string(n) + "\r\nCALLER " + std::to_string(n) +
         " called at 10:15 on 09/16/91 -- 2400 baud, node 1      \r\nLogged off\r\n";
}

void MakeBoard(const TempDir& dir, int records) {
  WriteFileBytes(dir / "brindlex.dat", "callers.log\r\nreport.txt\r\nTest Board\r\n5\r\n");
  std::string log;
  for (int r = 1; r <= records; ++r) log += Record(r);
  WriteFileBytes(dir / "callers.log", log);
}

// A second process that holds a lock on the file until the returned pipe is
// closed: an fcntl() write lock, or flock() in `flock_mode`.
struct LockHolder {
  pid_t pid = -1;
  int release = -1;
  ~LockHolder() {
    close(release);
    waitpid(pid, nullptr, 0);
  }
};

void HoldLock(LockHolder& holder, const std::string& path, bool use_flock, int flock_mode) {
  int to_child[2];
  int ready[2];
  ASSERT_EQ(pipe(to_child), 0);
  ASSERT_EQ(pipe(ready), 0);
  holder.pid = fork();
  ASSERT_GE(holder.pid, 0);
  if (holder.pid == 0) {
    close(to_child[1]);
    close(ready[0]);
    const int fd = open(path.c_str(), O_RDWR);
    bool locked = false;
    if (use_flock) {
      locked = flock(fd, flock_mode) == 0;
    } else {
      struct flock lock = {};
      lock.l_type = F_WRLCK;
      lock.l_whence = SEEK_SET;
      locked = fcntl(fd, F_SETLK, &lock) == 0;
    }
    const char answer = locked ? 'y' : 'n';
    if (write(ready[1], &answer, 1) != 1) _exit(1);
    char byte;
    while (read(to_child[0], &byte, 1) > 0) {
    }
    _exit(0);
  }
  close(to_child[0]);
  close(ready[1]);
  holder.release = to_child[1];
  char answer = 'n';
  ASSERT_EQ(read(ready[0], &answer, 1), 1);
  close(ready[0]);
  ASSERT_EQ(answer, 'y');
}

TEST(FaultsEndToEnd, LockHeldByAnotherProcess) {
  struct Case {
    const char* name;
    const char* locked_file;
    bool use_flock;
    int flock_mode;
    int exit_status;
    const char* message;
  };
  const Case cases[] = {
      {"fcntl write lock on the log", "callers.log", false, 0, 255, "Permission denied"},
      {"flock exclusive on the log", "callers.log", true, LOCK_EX, 255, "Permission denied"},
      {"flock shared on the log: reading is allowed", "callers.log", true, LOCK_SH, 0, ""},
      {"flock shared on the report refuses writing", "report.txt", true, LOCK_SH, 255,
       "Permission denied"},
      {"fcntl write lock on the configuration", "brindlex.dat", false, 0, 255, "Permission denied"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    MakeBoard(dir, 3);
    WriteFileBytes(dir / "report.txt", "old report");
    LockHolder holder;
    HoldLock(holder, dir / c.locked_file, c.use_flock, c.flock_mode);
    const RunResult result = RunBrindlex(dir.path());
    EXPECT_EQ(result.exit_status, c.exit_status) << c.name << "\n" << result.output;
    if (c.exit_status != 0) {
      EXPECT_NE(result.output.find(std::string("\r\n") + c.message + " in module BRINDLEX"),
                std::string::npos)
          << c.name << "\n"
          << result.output;
      EXPECT_EQ(ReadFileBytes(dir / "report.txt"), "old report") << c.name;
    }
  }
}

TEST(FaultsEndToEnd, LogAppendedToWhileItIsScanned) {
  TempDir dir;
  MakeBoard(dir, 200000);
  const pid_t writer = fork();
  ASSERT_GE(writer, 0);
  if (writer == 0) {
    const int fd = open((dir / "callers.log").c_str(), O_WRONLY | O_APPEND);
    for (int r = 0; r < 200000; ++r) {
      const std::string record = Record(1000000 + r);
      if (write(fd, record.data(), record.size()) < 0) _exit(1);
    }
    _exit(0);
  }
  const RunResult result = RunBrindlex(dir.path());
  kill(writer, SIGKILL);
  waitpid(writer, nullptr, 0);
  // The scan ends wherever the data end when it reads them: normally after a
  // whole record, but a read can meet a record the writer has only half
  // written, which ends the run as any such log would (62 or 5) and leaves
  // the report empty. Never anything else.
  const std::string report = ReadFileBytes(dir / "report.txt");
  if (result.exit_status == 0) {
    ASSERT_GE(report.size(), kRule.size());
    EXPECT_EQ(report.substr(0, kRule.size()), kRule);
    EXPECT_EQ(report.substr(report.size() - kRule.size()), kRule);
  } else {
    EXPECT_EQ(result.exit_status, 255);
    EXPECT_TRUE(result.output.find("\r\nInput past end of file in module") != std::string::npos ||
                result.output.find("\r\nIllegal function call in module") != std::string::npos)
        << result.output;
    EXPECT_EQ(report, "");
  }
}

TEST(FaultsEndToEnd, ConsolePipeWhoseReaderIsGone) {
  TempDir dir;
  MakeBoard(dir, 3);
  const RunResult result = RunBrindlexWith(dir.path(), [] {
    int ends[2];
    if (pipe(ends) != 0) _exit(126);
    close(ends[0]);
    dup2(ends[1], 1);
    close(ends[1]);
  });
  EXPECT_EQ(result.exit_status, 0) << "a console that went away neither stops nor kills the run";
  const std::string report = ReadFileBytes(dir / "report.txt");
  EXPECT_NE(report.find("CALLER 3 - at 10:15 on 09/16/91."), std::string::npos) << report;
}

// Whether strace can trace a process here: a build machine may refuse ptrace (a seccomp
// filter, a container's policy, Yama's ptrace_scope).
bool StraceCanTrace(const std::string& strace) {
  TempDir dir;
  const RunResult traced = RunBrindlexWith(dir.path(), [&] {
    execl(strace.c_str(), strace.c_str(), "-qq", "-o", "/dev/null", "/bin/true", nullptr);
    _exit(127);
  });
  return traced.exit_status == 0;
}

// The example board with its report under a third spelling, found only by
// listing the directory; the listing fails (strace makes the kernel's
// directory read fail). The run must fail, as a refused open of the report
// does, and leave no second report beside the one the name means. The suite's
// name gives it the label ptrace.
TEST(FaultsUnderStrace, AFailedDirectoryReadMakesNoSecondReport) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer run-time makes system calls of its own";
#endif
#if defined(BRINDLEX_EMULATOR)
  GTEST_SKIP() << "the emulator reads directories of its own before the program starts";
#endif
  const std::string strace = "/usr/bin/strace";
  if (!FileExists(strace)) GTEST_SKIP() << "strace is not installed";
  if (!StraceCanTrace(strace)) GTEST_SKIP() << "ptrace is refused here: strace cannot trace";
  TempDir dir;
  for (const char* name : {"brindlex.dat", "callers.log"}) {
    WriteFileBytes(dir / name, ReadFileBytes(SourcePath(std::string("examples/board/") + name)));
  }
  const std::string kOldReport = "an earlier report\r\n";
  WriteFileBytes(dir / "LastTen.TXT", kOldReport);
  // The 1st and 2nd directory reads find the log; the 3rd is the report's.
  std::string program = ExecutablePath();
  std::string inject = "inject=getdents64:error=EIO:when=3";
  std::vector<std::string> args = {strace, "-qq", "-o", "/dev/null", "-e", inject, program};
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  const RunResult result = RunBrindlexWith(dir.path(), [&] {
    execv(argv[0], argv.data());
    _exit(127);
  });
  EXPECT_EQ(result.exit_status, 255) << result.output;
  const std::string tail = "\xFE Reading --> CALLERS.LOG\r\n\r\nToo many files in module BRINDLEX";
  EXPECT_NE(result.output.find(tail), std::string::npos) << result.output;
  EXPECT_EQ(ReadFileBytes(dir / "LastTen.TXT"), kOldReport);
  EXPECT_FALSE(FileExists(dir / "lastten.txt"));
}

}  // namespace
}  // namespace brindlex::testing
