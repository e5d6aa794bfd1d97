// The real executable writing its report: the bytes of the file after a
// run, after a failed run, and with the disk full for real.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <ios>
#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace brindlex::testing {
namespace {

const std::string kRule = std::string(60, '\xC4') + "\r\n";
const std::string kPad = std::string(14, ' ');

// A caller record whose entry text is "<name> - at <time> on 09/16/91.".
std::string Record(int number, const std::string& name, const std::string& time) {
  std::string tail = " -- 2400 baud, node 1";
  tail.resize(27, ' ');
  return "CALLER #" + std::to_string(number) + "\r\n" + name + " called at " + time +
         " on 09/16/91" + tail + "\r\n   Read 3 messages\r\n";
}

std::string Entry(const std::string& name, const std::string& time) {
  return kPad + name + " - at " + time + " on 09/16/91.\r\n";
}

std::string Settings(const std::string& log, const std::string& report, const std::string& title,
                     int callers) {
  return log + "\r\n" + report + "\r\n\"" + title + "\"\r\n" + std::to_string(callers) + "\r\n";
}

std::string ErrorLine(const std::string& message) {
  return "\r\n" + message + " in module BRINDLEX at address [0-9A-F]{4}:[0-9A-F]{4}\r\n";
}

// The three-caller board of the report's example, with the log and the
// report in the run's directory.
void WriteBoard(const TempDir& dir, const std::string& report = "lastcall.txt") {
  WriteFileBytes(dir / "brindlex.dat", Settings("callers.log", report, "Main Board", 10));
  WriteFileBytes(dir / "callers.log", "Log started\r\n" + Record(1, "OLDEST CALLER", "09:01") +
                                          Record(2, "MIDDLE CALLER", "09:40") +
                                          Record(3, "NEWEST CALLER", "10:15") + "\x1A");
}

const std::string kBoardReport = kRule + std::string(16, ' ') + "Main Board - last 3 callers\r\n" +
                                 kRule + Entry("NEWEST CALLER", "10:15") +
                                 Entry("MIDDLE CALLER", "09:40") + Entry("OLDEST CALLER", "09:01") +
                                 kRule;

// RunBrindlexWith, for a `prepare` that may fail: false from it fails the
// run (exit 127).
RunResult RunBrindlexPrepared(const std::string& directory, const std::function<bool()>& prepare) {
  return RunBrindlexWith(directory, [&prepare] {
    if (!prepare()) _exit(127);
  });
}

// Writes beyond `limit` bytes of any file fail as a full disk does
// (RLIMIT_FSIZE: a short write, then EFBIG).
RunResult RunBrindlexWithFileSizeLimit(const std::string& directory, rlim_t limit) {
  return RunBrindlexPrepared(directory, [limit] {
    const rlimit size_limit{limit, limit};
    return setrlimit(RLIMIT_FSIZE, &size_limit) == 0;
  });
}

TEST(ReportEndToEnd, TheExampleReport) {
  TempDir dir;
  WriteBoard(dir);
  const RunResult result = RunBrindlex(dir.path());
  EXPECT_EQ(result.exit_status, 0) << result.output;
  EXPECT_EQ(result.output.substr(result.output.size() - 28), "\xFE Writing --> lastcall.txt\r\n");
  EXPECT_EQ(ReadFileBytes(dir / "lastcall.txt"), kBoardReport);
  EXPECT_EQ(kBoardReport.size(), 62u + 45u + 62u + 3u * 53u + 62u);
}

TEST(ReportEndToEnd, ALongerOldReportIsReplacedWhole) {
  TempDir dir;
  WriteBoard(dir);
  WriteFileBytes(dir / "lastcall.txt", std::string(3000, 'o'));
  const RunResult result = RunBrindlex(dir.path());
  EXPECT_EQ(result.exit_status, 0) << result.output;
  EXPECT_EQ(ReadFileBytes(dir / "lastcall.txt"), kBoardReport);
}

TEST(ReportEndToEnd, AScanThatFailsLeavesTheReportEmpty) {
  for (const bool existed : {false, true}) {
    TempDir dir;
    WriteFileBytes(dir / "brindlex.dat", Settings("callers.log", "lastcall.txt", "B", 10));
    WriteFileBytes(dir / "callers.log", Record(1, "AL", "09:01") + "CALLER #2\r\nshort\r\n");
    if (existed) WriteFileBytes(dir / "lastcall.txt", "the report of an earlier run\r\n");
    const RunResult result = RunBrindlex(dir.path());
    EXPECT_EQ(result.exit_status, 255);
    EXPECT_TRUE(std::regex_search(result.output, std::regex(ErrorLine("Illegal function call"))))
        << result.output;
    EXPECT_TRUE(FileExists(dir / "lastcall.txt"));
    EXPECT_EQ(ReadFileBytes(dir / "lastcall.txt"), "") << "existed: " << existed;
  }
}

TEST(ReportEndToEnd, AMissingCallerLogLeavesTheReportAlone) {
  TempDir dir;
  WriteFileBytes(dir / "brindlex.dat", Settings("callers.log", "lastcall.txt", "B", 10));
  RunResult result = RunBrindlex(dir.path());
  EXPECT_EQ(result.exit_status, 255);
  EXPECT_TRUE(std::regex_search(result.output, std::regex(ErrorLine("File not found"))));
  EXPECT_FALSE(FileExists(dir / "lastcall.txt"));

  WriteFileBytes(dir / "lastcall.txt", "kept");
  result = RunBrindlex(dir.path());
  EXPECT_EQ(result.exit_status, 255);
  EXPECT_EQ(ReadFileBytes(dir / "lastcall.txt"), "kept");
}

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

// Twenty callers with long names: a report of 4,372 bytes.
void WriteBigBoard(const TempDir& dir, const std::string& report, std::string* expected) {
  WriteFileBytes(dir / "brindlex.dat", Settings("callers.log", report, "Main Board", 20));
  std::string log;
  std::string entries;
  for (int k = 1; k <= 20; ++k) {
    const std::string name = "CALLER NUMBER " + std::to_string(100 + k) + std::string(150, '.');
    log += Record(k, name, "12:00");
    entries = Entry(name, "12:00") + entries;
  }
  WriteFileBytes(dir / "callers.log", log);
  *expected =
      kRule + std::string(16, ' ') + "Main Board - last 20 callers\r\n" + kRule + entries + kRule;
}

TEST(ReportEndToEnd, DiskFullAtAFileSizeLimit) {
  TempDir dir;
  std::string expected;
  WriteBigBoard(dir, "lastcall.txt", &expected);
  ASSERT_GT(expected.size(), 3000u);
  // The limit falls inside the fourth block of 512 bytes.
  const RunResult result = RunBrindlexWithFileSizeLimit(dir.path(), 1800);
  EXPECT_EQ(result.exit_status, 255) << result.output;
  EXPECT_TRUE(std::regex_search(result.output, std::regex(ErrorLine("Disk full"))))
      << result.output;
  EXPECT_EQ(ReadFileBytes(dir / "lastcall.txt"), expected.substr(0, 1800));
}

// A tmpfs of one page, where the disk is full for real (ENOSPC). Needs the
// right to mount; skipped without it.
TEST(ReportEndToEnd, DiskFullOnASmallFileSystem) {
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
