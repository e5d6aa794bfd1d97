// SPDX-License-Identifier: MIT
// The real executable writing its report: the bytes of the file after a
// run, after a failed run, and with the disk full at a file size limit.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>

#include "support/report_e2e_board.h"
#include "support/test_support.h"

namespace brindlex::testing {
namespace {

using namespace report_e2e;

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

// A report is never written over brindlex.dat or over a caller log named in
// its place (the first two lines of brindlex.dat swapped): the run stops
// with 75 before anything is opened for writing, and the file keeps its
// bytes and its time; --check says why. A file that merely mentions the
// marker in a line is written over as any other.
TEST(ReportEndToEnd, NoReportIsWrittenOverTheConfigurationOrACallerLog) {
  struct Case {
    const char* what;
    std::string settings;
    std::string guarded;  // the file named as the report
    std::string old;      // its bytes before the run
    const char* hint;     // in --check's output; nullptr: the report is written
  };
  const std::string log =
      "Log started\r\n" + Record(1, "OLDEST CALLER", "09:01") + Record(2, "NEWEST CALLER", "10:15");
  const Case cases[] = {
      {"swapped names", Settings("lastcall.txt", "callers.log", "Main Board", 10), "callers.log",
       log,
       "Hint: it is no report but holds caller records (a line begins with \"CALLER #\"); the "
       "first two lines of brindlex.dat, the caller log and the report, may be swapped. A run "
       "never writes over it.\r\n"},
      {"brindlex.dat as the report", Settings("callers.log", "brindlex.dat", "Main Board", 10),
       "brindlex.dat", Settings("callers.log", "brindlex.dat", "Main Board", 10),
       "Hint: the report file is brindlex.dat itself, the configuration file; a run never writes "
       "over it.\r\n"},
      {"the marker in the middle of a line",
       Settings("callers.log", "lastcall.txt", "Main Board", 10), "lastcall.txt",
       "Notes: see CALLER #12 and CALLER #13\r\n", nullptr},
  };
  for (const Case& c : cases) {
    TempDir dir;
    WriteFileBytes(dir / "brindlex.dat", c.settings);
    WriteFileBytes(dir / "callers.log", log);
    WriteFileBytes(dir / "lastcall.txt", kBoardReport);
    WriteFileBytes(dir / c.guarded, c.old);
    const auto modified = std::filesystem::last_write_time(dir / c.guarded);
    const RunResult run = RunBrindlex(dir.path());
    if (c.hint == nullptr) {
      EXPECT_EQ(run.exit_status, 0) << c.what << run.output;
      EXPECT_EQ(ReadFileBytes(dir / c.guarded),
                kRule + std::string(16, ' ') + "Main Board - last 2 callers\r\n" + kRule +
                    Entry("NEWEST CALLER", "10:15") + Entry("OLDEST CALLER", "09:01") + kRule)
          << c.what;
      continue;
    }
    EXPECT_EQ(run.exit_status, 255) << c.what;
    EXPECT_TRUE(std::regex_search(run.output, std::regex(ErrorLine("Path/File access error"))))
        << c.what << ": " << run.output;
    EXPECT_EQ(run.output.find("Writing"), std::string::npos) << c.what;
    EXPECT_EQ(ReadFileBytes(dir / c.guarded), c.old) << c.what;
    EXPECT_EQ(std::filesystem::last_write_time(dir / c.guarded), modified) << c.what;

    const RunResult check = RunBrindlexWithArguments(dir.path(), {"--check"});
    EXPECT_EQ(check.exit_status, 255) << c.what;
    EXPECT_TRUE(check.output.starts_with(run.output)) << c.what << ": " << check.output;
    EXPECT_TRUE(check.output.ends_with(c.hint)) << c.what << ": " << check.output;
    EXPECT_EQ(ReadFileBytes(dir / c.guarded), c.old) << c.what;
  }
}

TEST(ReportEndToEnd, DiskFullAtAFileSizeLimit) {
  if (!FileSizeCanBeLimited()) GTEST_SKIP() << "no file size limit for a process here";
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

}  // namespace
}  // namespace brindlex::testing
