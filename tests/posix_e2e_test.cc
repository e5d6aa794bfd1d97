// The real executable on the real system: the read-only attribute, the
// error location, interrupted system calls and the current directory.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <ios>
#include <regex>
#include <string>

#include "support/test_support.h"

namespace brindlex::testing {
namespace {

const std::string kLog = "CALLER #1\r\nA CALLER called at 09:01 on 09/16/91 -- 2400 baud\r\n";

void WriteBoard(const TempDir& dir) {
  WriteFileBytes(dir / "brindlex.dat", "callers.log\r\nreport.txt\r\nBoard\r\n5\r\n");
  WriteFileBytes(dir / "callers.log", kLog);
}

// The error location of the one error line of a run's output ("1A2B:0C3D").
std::string ErrorLocation(const std::string& output) {
  std::smatch match;
  if (!std::regex_search(output, match, std::regex(" at address ([0-9A-F]{4}:[0-9A-F]{4})\r\n"))) {
    return "none in: " + output;
  }
  return match[1];
}

TEST(PosixEndToEnd, AReadOnlyReportIsNeverTouched) {
  // No write bit for anybody: refused for every user, root included.
  for (const mode_t mode : {mode_t{0444}, mode_t{0400}, mode_t{0}}) {
    TempDir dir;
    WriteBoard(dir);
    WriteFileBytes(dir / "report.txt", "old report\r\n\x1A");
    ASSERT_EQ(chmod((dir / "report.txt").c_str(), mode), 0);
    const RunResult result = RunBrindlex(dir.path());
    EXPECT_EQ(result.exit_status, 255) << std::oct << mode;
    EXPECT_NE(result.output.find("callers.log\r\n\r\nPath/File access error in module BRINDLEX"),
              std::string::npos)
        << std::oct << mode << "\n"
        << result.output;
    ASSERT_EQ(chmod((dir / "report.txt").c_str(), 0600), 0);
    EXPECT_EQ(ReadFileBytes(dir / "report.txt"), "old report\r\n\x1A") << std::oct << mode;
  }
}

TEST(PosixEndToEnd, TheErrorLocationNamesTheBuildAndTheSite) {
  // Two runs failing at one place print the same line; another place keeps
  // the first number and has a second of its own.
  TempDir empty;
  const RunResult first = RunBrindlex(empty.path());
  const RunResult second = RunBrindlex(empty.path());
  EXPECT_EQ(first.exit_status, 255);
  EXPECT_EQ(first.output, second.output);

  TempDir short_settings;
  WriteFileBytes(short_settings / "brindlex.dat", "callers.log\r\n");
  const std::string config_site = ErrorLocation(first.output);
  const std::string settings_site = ErrorLocation(RunBrindlex(short_settings.path()).output);
  EXPECT_EQ(config_site.substr(0, 5), settings_site.substr(0, 5))
      << config_site << " " << settings_site;
  EXPECT_NE(config_site, settings_site);
}

}  // namespace
}  // namespace brindlex::testing
