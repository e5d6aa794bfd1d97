// The real executable writing its report: the bytes of the file after a
// run, after a failed run, and with the disk full at a file size limit.
#include <gtest/gtest.h>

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
