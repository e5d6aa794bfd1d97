// SPDX-License-Identifier: MIT
#include "app/program.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>

#include "testkit/fake/platform.h"
#include "testkit/fake/record.h"

namespace brindlex {
namespace {

using platform::FakePlatform;
using platform::StandardStream;

// Runs the whole program on a fake platform and checks what a user or a calling process would
// notice: the output, the exit status, key waits, the break key, open handles and files left
// behind. Most cases make the run fail early, by a missing brindlex.dat or a directory that cannot
// be listed, since the error ending is what they look at. The shared helpers split the output into
// the fixed start lines and an error report whose address may vary.
const std::string kBannerLine = std::string(kBanner) + "\r\n";
const std::string kStartLines = kBannerLine + "\r\n\xFE Reading --> Brindlex.dat\r\n";

// The error report with any call site: CR LF, text, location, CR LF.
std::string ReportPattern(const std::string& text) {
  // The text goes into the pattern as it stands, so a character with a special meaning in a
  // regular expression would act as one.
  return "\r\n" + text + " in module BRINDLEX at address 1F3A:[0-9A-F]{4}\r\n";
}

bool Matches(const std::string& output, const std::string& pattern) {
  // regex_match has to cover the whole output, so extra text before or after the error report
  // fails the test.
  return std::regex_match(output, std::regex(pattern));
}

TEST(ProgramTest, MissingConfigurationRedirected) {
  FakePlatform os;
  // No brindlex.dat was added, so the run ends while the settings are loaded, after the start
  // lines are out.
  EXPECT_EQ(RunProgram(os), 255);
  const std::string& out = os.StandardOutput();
  // This has to hold before the next line cuts the start lines off, because substr throws when the
  // output is shorter than its offset.
  ASSERT_EQ(out.substr(0, kStartLines.size()), kStartLines);
  EXPECT_TRUE(Matches(out.substr(kStartLines.size()), ReportPattern("File not found"))) << out;
  EXPECT_EQ(os.KeyWaits(), 0);
  EXPECT_FALSE(os.BreakIgnored()) << "the break key is restored at the end";
  EXPECT_EQ(os.OpenHandleCount(), 0);
}

TEST(ProgramTest, KeyWaitOnlyWhenBothStreamsAreTerminals) {
  struct Case {
    bool stdin_terminal;
    bool stdout_terminal;
    bool waits;
  };
  for (const Case c : {Case{true, true, true}, Case{true, false, false}, Case{false, true, false},
                       Case{false, false, false}}) {
    FakePlatform os;
    os.SetTerminal(StandardStream::kInput, c.stdin_terminal);
    os.SetTerminal(StandardStream::kOutput, c.stdout_terminal);
    EXPECT_EQ(RunProgram(os), 255);
    const std::string prompt = "\r\n\r\nHit any key to return to system";
    const bool prompted = os.StandardOutput().find(prompt) != std::string::npos;
    EXPECT_EQ(prompted, c.waits) << c.stdin_terminal << c.stdout_terminal;
    EXPECT_EQ(os.KeyWaits(), c.waits ? 1 : 0);
    if (c.waits) {
      // The prompt after an empty line, then the wait, then CR LF.
      const std::string& out = os.StandardOutput();
      // The 2 stands for the CR LF after the prompt, so nothing may follow that line end.
      EXPECT_EQ(out.substr(out.size() - prompt.size() - 2), prompt + "\r\n");
    }
  }
}

TEST(ProgramTest, No87ValueIsEchoedFirst) {
  struct Case {
    const char* value;
    std::string expected_prefix;
  };
  // Leading spaces are dropped before the echo. An empty or blank value echoes nothing, not even a
  // line end, so the banner must then come first.
  for (const Case& c :
       {Case{"1", "1\r\n"}, Case{"  yes", "yes\r\n"}, Case{"", ""}, Case{"   ", ""}}) {
    FakePlatform os;
    os.SetEnvironment("NO87", c.value);
    RunProgram(os);
    EXPECT_EQ(os.StandardOutput().substr(0, c.expected_prefix.size() + kBannerLine.size()),
              c.expected_prefix + kBannerLine)
        << '"' << c.value << '"';
  }
}

TEST(ProgramTest, BreakKeyIsOffDuringTheRun) {
  FakePlatform os;
  // The recorder stands between the program and the fake platform and keeps the order of the
  // calls, which the output alone cannot show.
  platform::CallRecorder calls(os);
  RunProgram(calls);
  const auto& log = calls.Calls();
  const auto is = [](platform::Call kind) {
    return [kind](const platform::RecordedCall& call) { return call.call == kind; };
  };
  const auto ignore = std::find_if(log.begin(), log.end(), is(platform::Call::kIgnoreBreak));
  const auto first_write =
      std::find_if(log.begin(), log.end(), is(platform::Call::kWriteStandardOutput));
  ASSERT_NE(ignore, log.end());
  // The break key must be off before the first byte is written.
  EXPECT_LT(ignore - log.begin(), first_write - log.begin());
  // Restoring it must be the very last platform call, after all output.
  EXPECT_EQ(log.back().call, platform::Call::kRestoreBreak) << calls.Describe();
}

// A name whose letter case on the disk differs from brindlex.dat's is found
// by listing its directory. When that listing fails, the run ends with the
// error of the refused open, and no file is made beside the one meant.
TEST(ProgramTest, ADirectoryThatCannotBeListedEndsTheRunWithTheOpensError) {
  using platform::Condition;
  const std::string kOldReport = "an earlier report\r\n";
  struct Case {
    bool log_differs;  // the log is Callers.Log on the disk, else the report LastTen.TXT
    Condition reason;
    // The same I/O error gives a different text for each file: "File not found" for the log and
    // "Too many files" for the report. The other two conditions give the same text for both.
    const char* error;
  } const cases[] = {
      {false, Condition::kIoError, "Too many files"},
      {false, Condition::kAccessDenied, "Path/File access error"},
      {false, Condition::kTooManyFiles, "Too many files"},
      {true, Condition::kIoError, "File not found"},
      {true, Condition::kAccessDenied, "Path/File access error"},
      {true, Condition::kTooManyFiles, "Too many files"},
  };
  for (const Case& c : cases) {
    FakePlatform os;
    os.AddFile("/bbs/brindlex.dat", "callers.log\r\nlastten.txt\r\nTest Board\r\n5\r\n");
    // Just one of the two names differs in case in each round, so the failed listing concerns that
    // file alone.
    const std::string log_path = c.log_differs ? "/bbs/Callers.Log" : "/bbs/callers.log";
    os.AddFile(log_path, "CALLER #1\r\n");
    const std::string report_path = c.log_differs ? "/bbs/lastten.txt" : "/bbs/LastTen.TXT";
    os.AddFile(report_path, kOldReport);
    os.SetUnlistable("/bbs", c.reason);
    const std::string where = std::string(c.log_differs ? "log " : "report ") +
                              std::string(platform::ConditionName(c.reason));

    EXPECT_EQ(RunProgram(os), 255) << where;
    const std::string& out = os.StandardOutput();
    ASSERT_EQ(out.substr(0, kStartLines.size()), kStartLines) << where;
    // The log's progress line is written before the log is opened, so it appears in both kinds of
    // case. No "Writing" line may follow, as the run ends before the scan.
    EXPECT_TRUE(Matches(out.substr(kStartLines.size()),
                        "\xFE Reading --> callers.log\r\n" + ReportPattern(c.error)))
        << where << "\n"
        << out;
    // The earlier report must keep its content when the run fails.
    EXPECT_EQ(os.FileContent(report_path), kOldReport) << where;
    // Looks for the other spelling of each name, which would show that the run had made a second
    // file.
    EXPECT_FALSE(os.Exists(c.log_differs ? "/bbs/LastTen.TXT" : "/bbs/lastten.txt")) << where;
    EXPECT_FALSE(os.Exists(c.log_differs ? "/bbs/callers.log" : "/bbs/Callers.Log")) << where;
    EXPECT_EQ(os.OpenHandleCount(), 0) << where;
  }
}

}  // namespace
}  // namespace brindlex
