// The real executable on the real system: the error location.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "support/test_support.h"

namespace brindlex::testing {
namespace {

// The error location of the one error line of a run's output ("1A2B:0C3D").
std::string ErrorLocation(const std::string& output) {
  std::smatch match;
  if (!std::regex_search(output, match, std::regex(" at address ([0-9A-F]{4}:[0-9A-F]{4})\r\n"))) {
    return "none in: " + output;
  }
  return match[1];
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
