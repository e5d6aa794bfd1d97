// SPDX-License-Identifier: MIT
// The report's name swapped, over and over, with a link to the caller log or
// to brindlex.dat while runs go on: whatever a run meets, it never writes
// either of them. A soak test: ctest runs it once, with the label soak.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <iostream>
#include <map>
#include <string>

#include "support/test_support.h"

namespace brindlex::testing {
namespace {

const std::string kLog =
    "CALLER #1\r\nFIRST CALLER called at 09:01 on 09/16/91 -- 2400 baud, node 1      \r\n";
const std::string kSettings = "callers.log\r\nlastten.txt\r\nBoard\r\n5\r\n";
constexpr int kRuns = 1000;

// The error of a run's error report ("Path/File access error"), "" after a
// complete run.
std::string OutcomeOf(const RunResult& run) {
  if (run.exit_status == 0) return "";
  const std::size_t end = run.output.find(" in module BRINDLEX");
  const std::size_t start = run.output.rfind("\r\n", end);
  if (end == std::string::npos || start == std::string::npos)
    return "exit " + std::to_string(run.exit_status);
  return run.output.substr(start + 2, end - start - 2);
}

TEST(ReportRaceEndToEnd, ASwappedNameNeverWritesTheCallerLogOrTheSettings) {
  if (std::getenv("BRINDLEX_SOAK_TESTS") == nullptr) {
    GTEST_SKIP() << "a soak test: ctest runs it under the label soak";
  }
  for (const std::string victim : {"callers.log", "brindlex.dat"}) {
    TempDir board;
    WriteFileBytes(board / "brindlex.dat", kSettings);
    WriteFileBytes(board / "callers.log", kLog);
    WriteFileBytes(board / "lastten.txt", "an earlier report\r\n");
    ASSERT_EQ(symlink(victim.c_str(), (board / "decoy").c_str()), 0);
    const std::string report = board / "lastten.txt";
    const std::string decoy = board / "decoy";
    const pid_t swapper = fork();
    ASSERT_GE(swapper, 0);
    if (swapper == 0) {
      for (;;) renameat2(AT_FDCWD, decoy.c_str(), AT_FDCWD, report.c_str(), RENAME_EXCHANGE);
    }
    std::map<std::string, int> outcomes;
    int written = 0;
    for (int run = 0; run < kRuns; ++run) {
      ++outcomes[OutcomeOf(RunBrindlex(board.path()))];
      if (ReadFileBytes(board / "callers.log") != kLog ||
          ReadFileBytes(board / "brindlex.dat") != kSettings) {
        ++written;
        WriteFileBytes(board / "callers.log", kLog);
        WriteFileBytes(board / "brindlex.dat", kSettings);
      }
    }
    kill(swapper, SIGKILL);
    waitpid(swapper, nullptr, 0);
    std::cout << "race: " << kRuns << " runs with the report swapped with a link to " << victim
              << ", " << victim << " written " << written << " times (";
    const char* separator = "";
    for (const auto& [outcome, count] : outcomes) {
      std::cout << separator << (outcome.empty() ? "complete" : outcome) << " " << count;
      separator = ", ";
    }
    // Flushed before the next fork, so that no child repeats the line.
    std::cout << ")" << std::endl;
    EXPECT_EQ(written, 0) << victim;
    // A run completes, or meets the same file open (55) or the guard (75).
    for (const auto& [outcome, count] : outcomes) {
      EXPECT_TRUE(outcome.empty() || outcome == "File already open" ||
                  outcome == "Path/File access error")
          << victim << ": " << count << " runs ended with " << outcome;
    }
  }
}

}  // namespace
}  // namespace brindlex::testing
