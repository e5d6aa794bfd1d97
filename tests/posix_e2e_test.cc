// The real executable where only POSIX systems set the scene: a symbolic link
// to nothing as the report.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>

#include "support/test_support.h"

namespace brindlex::testing {
namespace {

// A link to nothing cannot be opened as a report: --check says so, and a run
// fails the same way before the scan.
TEST(PosixEndToEnd, CheckFindsADanglingLinkAsTheReport) {
  TempDir dir;
  WriteFileBytes(dir / "brindlex.dat", "callers.log\r\nreport.txt\r\nBoard\r\n10\r\n");
  WriteFileBytes(dir / "callers.log", "");
  std::filesystem::create_symlink("nowhere/report.txt", dir / "report.txt");
  const RunResult check = RunBrindlexWithArguments(dir.path(), {"--check"});
  EXPECT_EQ(check.exit_status, 255);
  const std::string last_line =
      "In the report file \"report.txt\", which a run opens before it scans the caller log.\r\n";
  EXPECT_TRUE(std::regex_search(check.output, std::regex("\r\nToo many files in module ")))
      << check.output;
  ASSERT_TRUE(check.output.ends_with(last_line)) << check.output;
  const RunResult run = RunBrindlex(dir.path());
  EXPECT_EQ(run.exit_status, 255);
  EXPECT_EQ(run.output, check.output.substr(0, check.output.size() - last_line.size()));
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "report.txt"));
  EXPECT_FALSE(std::filesystem::exists(dir / "nowhere"));
}

}  // namespace
}  // namespace brindlex::testing
