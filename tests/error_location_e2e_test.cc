// SPDX-License-Identifier: MIT
// The real executable's error locations: the first number names the build,
// the second the call site of the failing operation, the same in every run.
#include <gtest/gtest.h>

#include <cstdint>
#include <iostream>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace brindlex::testing {
namespace {

std::string Record(int number, const std::string& name) {
  std::string tail = " -- 2400 baud, node 1";
  tail.resize(27, ' ');
  return "CALLER #" + std::to_string(number) + "\r\n" + name + " called at 12:00 on 09/16/91" +
         tail + "\r\n";
}

std::string Settings(const std::string& log, const std::string& report) {
  return log + "\r\n" + report + "\r\n\"Main Board\"\r\n20\r\n";
}

// Twenty long entries: a report of 4,372 bytes, eight full blocks and 276
// bytes written at the close.
std::string BigLog() {
  std::string log;
  for (int k = 1; k <= 20; ++k) {
    log += Record(k, "CALLER NUMBER " + std::to_string(100 + k) + std::string(150, '.'));
  }
  return log;
}

struct Case {
  const char* what;
  const char* site;  // the call in the program that fails
  std::string message;
  std::string settings;  // empty: no brindlex.dat
  std::string log;
  std::uint64_t file_size_limit = 0;  // 0: none
};

// The second number of the run's error location, or "" when there is none.
std::string SiteOfRun(const TempDir& dir, const Case& c) {
  const RunResult result = c.file_size_limit == 0
                               ? RunBrindlex(dir.path())
                               : RunBrindlexWithFileSizeLimit(dir.path(), c.file_size_limit);
  EXPECT_EQ(result.exit_status, 255) << c.what;
  std::smatch match;
  const std::regex line("\r\n" + c.message +
                        " in module BRINDLEX at address [0-9A-F]{4}:([0-9A-F]{4})\r\n");
  if (!std::regex_search(result.output, match, line)) {
    ADD_FAILURE() << c.what << ": " << result.output;
    return "";
  }
  return match[1];
}

// Failures at different call sites give different numbers; two failures at
// one call site (the log's open) give the same one.
TEST(ErrorLocationEndToEnd, EachCallSiteHasItsOwnNumber) {
  const std::string board = Settings("callers.log", "lastcall.txt");
  const std::string log = Record(1, "AL");
  const std::vector<Case> cases = {
      {"no brindlex.dat", "open brindlex.dat", "File not found", "", log},
      {"brindlex.dat ends before ReportFile", "read ReportFile", "Input past end of file",
       "callers.log\r\n", log},
      {"brindlex.dat ends before MaxCallers", "read MaxCallers", "Input past end of file",
       "callers.log\r\nlastcall.txt\r\nTitle\r\n", log},
      {"no caller log", "open the log", "File not found", board, ""},
      {"a forbidden byte in LogFile", "open the log", "Bad file name",
       Settings("call;ers.log", "lastcall.txt"), log},
      {"a forbidden byte in ReportFile", "open the report", "Bad file name",
       Settings("callers.log", "last;call.txt"), log},
      {"brindlex.dat named as the report", "guard the report", "Path/File access error",
       Settings("callers.log", "brindlex.dat"), log},
      {"brindlex.dat named as the report by another spelling", "guard the report",
       "Path/File access error", Settings("callers.log", ".\\BRINDLEX.DAT"), log},
      {"a malformed record in the scan", "derive an entry", "Illegal function call", board,
       log + "CALLER #2\r\nshort\r\n"},
      {"a line too long in the scan", "read a line", "Out of string space", board,
       log + std::string(40000, 'x') + "\r\n"},
      {"a report block the disk does not take", "write the report", "Disk full", board, BigLog(),
       1800},
      {"the report's last bytes the disk does not take at the close", "close at the end",
       "Disk full", board, BigLog(), 4200},
  };
  std::map<std::string, std::string> number_of_site;
  std::map<std::string, std::string> site_of_number;
  for (const Case& c : cases) {
    if (c.file_size_limit != 0 && !FileSizeCanBeLimited()) {
      std::cout << "  (not here: " << c.what << ")" << std::endl;
      continue;
    }
    std::string sites[2];
    for (std::string& site : sites) {
      TempDir dir;
      if (!c.settings.empty()) WriteFileBytes(dir / "brindlex.dat", c.settings);
      if (!c.log.empty()) WriteFileBytes(dir / "callers.log", c.log);
      site = SiteOfRun(dir, c);
    }
    EXPECT_EQ(sites[0], sites[1]) << c.what << ": two runs";
    const auto [number, new_site] = number_of_site.emplace(c.site, sites[0]);
    EXPECT_EQ(number->second, sites[0]) << c.what << ": the same site as before";
    const auto [site, new_number] = site_of_number.emplace(sites[0], c.site);
    EXPECT_EQ(site->second, c.site) << c.what << ": the number of another site";
    std::cout << "  " << c.message << " :" << sites[0] << "  " << c.what << std::endl;
  }
}

// The error location of the one error line of a run's output ("1A2B:0C3D").
std::string ErrorLocation(const std::string& output) {
  std::smatch match;
  if (!std::regex_search(output, match, std::regex(" at address ([0-9A-F]{4}:[0-9A-F]{4})\r\n"))) {
    return "none in: " + output;
  }
  return match[1];
}

TEST(ErrorLocationEndToEnd, TheFirstNumberNamesTheBuild) {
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
