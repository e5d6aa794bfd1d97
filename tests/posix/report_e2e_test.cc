// SPDX-License-Identifier: MIT
// The real executable writing its report where only POSIX systems set the
// scene: a symbolic link, permission bits, a small mounted file system.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ios>
#include <regex>
#include <string>

#include "support/report_e2e_board.h"
#include "support/test_support.h"

namespace brindlex::testing {
namespace {

using namespace report_e2e;

TEST(ReportEndToEnd, TheReportNamingTheCallerLogIsAlreadyOpen) {
  TempDir dir;
  ASSERT_EQ(mkdir((dir / "sub").c_str(), 0755), 0);
  ASSERT_EQ(symlink("callers.log", (dir / "link.txt").c_str()), 0);
  for (const char* report :
       {"CALLERS.LOG", ".\\Callers.log", "./callers.log", "sub\\..\\CALLERS.log", "link.txt"}) {
    WriteBoard(dir, report);
    const std::string log = ReadFileBytes(dir / "callers.log");
    const RunResult result = RunBrindlex(dir.path());
    EXPECT_EQ(result.exit_status, 255) << report;
    EXPECT_TRUE(std::regex_search(result.output, std::regex(ErrorLine("File already open"))))
        << report << ": " << result.output;
    EXPECT_EQ(ReadFileBytes(dir / "callers.log"), log) << report;
    EXPECT_EQ(ReadFileBytes(dir / "link.txt"), log) << report;
    EXPECT_FALSE(FileExists(dir / "CALLERS.LOG")) << report;
  }
}

// No write bit for anybody is the read-only attribute: refused for every
// user, root included.
// A block device named as the report (a disk through a DOS name) is refused
// by the guard from its kind alone, before anything is opened; --check says
// why. The node names a device that need not exist: it is never opened.
// Making the node needs root's CAP_MKNOD; skipped without it (the suite's
// name gives it the label root).
TEST(ReportAsRoot, ABlockDeviceIsNeverWritten) {
  TempDir dir;
  if (mknod((dir / "disk0").c_str(), S_IFBLK | 0600, makedev(7, 250)) != 0) {
    GTEST_SKIP() << "a block device node needs CAP_MKNOD: " << std::strerror(errno);
  }
  WriteBoard(dir, "disk0");
  const RunResult run = RunBrindlex(dir.path());
  EXPECT_EQ(run.exit_status, 255);
  EXPECT_TRUE(std::regex_search(run.output, std::regex(ErrorLine("Path/File access error") + "$")))
      << run.output;
  const RunResult check = RunBrindlexWithArguments(dir.path(), {"--check"});
  EXPECT_EQ(check.exit_status, 255);
  EXPECT_TRUE(check.output.ends_with(
      "\r\nHint: it is a block device, a disk or a part of one; a run never writes over one.\r\n"))
      << check.output;
}

TEST(ReportEndToEnd, AReadOnlyReportKeepsItsContent) {
  for (const mode_t mode : {mode_t{0444}, mode_t{0400}, mode_t{0}}) {
    TempDir dir;
    WriteBoard(dir);
    WriteFileBytes(dir / "lastcall.txt", "kept\r\n\x1A");
    ASSERT_EQ(chmod((dir / "lastcall.txt").c_str(), mode), 0);
    const RunResult result = RunBrindlex(dir.path());
    EXPECT_EQ(result.exit_status, 255) << std::oct << mode;
    EXPECT_TRUE(std::regex_search(result.output, std::regex(ErrorLine("Path/File access error"))))
        << std::oct << mode << "\n"
        << result.output;
    ASSERT_EQ(chmod((dir / "lastcall.txt").c_str(), 0600), 0);
    EXPECT_EQ(ReadFileBytes(dir / "lastcall.txt"), "kept\r\n\x1A") << std::oct << mode;
  }
}

// A tmpfs of one page, where the disk is full for real (ENOSPC). Needs the
// right to mount, root's; skipped without it (the suite's name gives it the
// label root).
TEST(ReportAsRoot, DiskFullOnASmallFileSystem) {
  if (geteuid() != 0) GTEST_SKIP() << "not root: mounting a tmpfs needs root";
  TempDir dir;
  const std::string mount_point = dir / "small";
  ASSERT_EQ(mkdir(mount_point.c_str(), 0755), 0);
  if (mount("tmpfs", mount_point.c_str(), "tmpfs", 0, "size=4k") != 0) {
    GTEST_SKIP() << "cannot mount a tmpfs: " << std::strerror(errno);
  }
  struct Unmount {
    std::string path;
    ~Unmount() { umount2(path.c_str(), MNT_DETACH); }
  } unmount{mount_point};
  std::string expected;
  WriteBigBoard(dir, "small\\lastcall.txt", &expected);
  ASSERT_GT(expected.size(), 4096u);
  const RunResult result = RunBrindlex(dir.path());
  EXPECT_EQ(result.exit_status, 255) << result.output;
  EXPECT_TRUE(std::regex_search(result.output, std::regex(ErrorLine("Disk full"))))
      << result.output;
  const std::string taken = ReadFileBytes(mount_point + "/lastcall.txt");
  EXPECT_GT(taken.size(), 0u);
  EXPECT_LT(taken.size(), expected.size());
  EXPECT_EQ(taken, expected.substr(0, taken.size()));
}

}  // namespace
}  // namespace brindlex::testing
