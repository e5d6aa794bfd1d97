// SPDX-License-Identifier: MIT
// The real executable where only POSIX systems set the scene: a symbolic link
// to nothing as the report, a handle limit.
#include <gtest/gtest.h>
#include <sys/resource.h>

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

// The report's path line holds the path's bytes as they are, UTF-8 or not;
// a path with a line end in it could not be read back, so it has none.
TEST(PosixEndToEnd, CheckPrintsTheReportsPathAsItsBytes) {
  struct Case {
    const char* folder;
    bool shown;
  };
  const Case cases[] = {{"Z\xC3\xB6\xC3\xAB \xCE\xB1\xCE\xB2", true},
                        {"raw \xFF\x82 bytes\\", true},
                        {"two\nlines", false},
                        {"ends in\r", false}};
  for (const Case& c : cases) {
    TempDir dir;
    const std::string board = dir / c.folder;
    std::filesystem::create_directory(board);
    WriteFileBytes(board + "/callers.log", "");
    WriteFileBytes(board + "/brindlex.dat", "callers.log\r\nreport.txt\r\nBoard\r\n10\r\n");
    const RunResult check = RunBrindlexWithArguments(board, {"--check"});
    EXPECT_EQ(check.exit_status, 0) << check.output;
    const std::string line = "\r\nReport path: " + board + "/report.txt\r\n";
    EXPECT_EQ(check.output.find(line) != std::string::npos, c.shown) << check.output;
    EXPECT_EQ(check.output.find("Report path:") != std::string::npos, c.shown) << check.output;
  }
}

TEST(PosixEndToEnd, TooManyOpenFiles) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer run-time needs handles of its own";
#endif
  TempDir dir;
  WriteFileBytes(dir / "brindlex.dat", "callers.log\r\nreport.txt\r\nBoard\r\n5\r\n");
  WriteFileBytes(dir / "callers.log", "CALLER #1\r\n");
  const RunResult result = RunBrindlexWith(dir.path(), [] {
    // Standard input, output and error and one file: the caller log takes
    // the last handle, so the report finds none.
    const rlimit limit = {4, 4};
    setrlimit(RLIMIT_NOFILE, &limit);
  });
  EXPECT_EQ(result.exit_status, 255);
  EXPECT_NE(result.output.find("callers.log\r\n\r\nToo many files in module BRINDLEX at address "),
            std::string::npos)
      << result.output;
  EXPECT_FALSE(FileExists(dir / "report.txt"));
}

}  // namespace
}  // namespace brindlex::testing
