// SPDX-License-Identifier: MIT
// Every platform call of a whole run, made to fail in every way it can fail.
//
// A clean run of a realistic board is recorded first. Then, for every call of
// it (the n-th call of its kind) and every failure that call can report, the
// run is repeated with that call failing, and the invariants that operators
// rely on are checked: the exit status and error number, the console output,
// the caller log never written, the report file's content, and every file
// closed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "app/program.h"
#include "runtime/run_time_error.h"
#include "testkit/fake/calls.h"
#include "testkit/fake/faults.h"
#include "testkit/fake/platform.h"
#include "testkit/fake/record.h"

namespace brindlex {
namespace {

using platform::Call;
using platform::Condition;
using platform::FakePlatform;
using platform::RecordedCall;

const char kConfig[] = "callers.log\r\nreport.txt\r\n\"Fault Line BBS\"\r\n10\r\n";
const std::string kOldReport(700, 'o');

std::string CallerLog() {
  std::string log;
  for (int r = 1; r <= 12; ++r) {
    log += "CALLER #" + std::to_string(r) + "\r\n";
    log += "CALLER NUMBER " + std::to_string(r) + " called at 10:" + std::to_string(10 + r) +
           " on 09/16/91   2400 baud node 1 ok   \r\n";
    log += "Downloaded FILE" + std::to_string(r) + ".ZIP\r\n";
  }
  return log;
}

void MakeBoard(FakePlatform& os) {
  os.AddFile("/bbs/brindlex.dat", kConfig);
  os.AddFile("/bbs/callers.log", CallerLog());
  os.AddFile("/bbs/report.txt", kOldReport);
}

struct Failure {
  Condition condition;
  std::size_t stored = 0;  // for writes: the bytes stored before the failure
};

// The ways a call can fail.
std::vector<Failure> FailuresOf(Call call, std::size_t write_size) {
  if (call == Call::kOpenForReading) {
    return {{Condition::kFileNotFound}, {Condition::kPathNotFound}, {Condition::kTooManyFiles},
            {Condition::kAccessDenied}, {Condition::kIsDirectory},  {Condition::kLockConflict},
            {Condition::kIoError}};
  }
  if (call == Call::kOpenForWriting) {
    return {{Condition::kPathNotFound}, {Condition::kTooManyFiles}, {Condition::kAccessDenied},
            {Condition::kIsDirectory},  {Condition::kLockConflict}, {Condition::kWriteProtected},
            {Condition::kIoError}};
  }
  if (call == Call::kHoldWriteLock) return {{Condition::kLockConflict}};
  if (call == Call::kCreateFile) {
    return {{Condition::kDirectoryFull}, {Condition::kAccessDenied}, {Condition::kIoError}};
  }
  if (call == Call::kRead) return {{Condition::kIoError}, {Condition::kLockConflict}};
  if (call == Call::kWrite) {
    return {{Condition::kDiskFull, write_size / 2},
            {Condition::kDiskFull, 0},
            {Condition::kIoError},
            {Condition::kLockConflict},
            {Condition::kWriteProtected}};
  }
  if (call == Call::kTruncate || call == Call::kClose) {
    return {{Condition::kIoError}, {Condition::kLockConflict}};
  }
  // A directory searched for a name's spelling cannot be read.
  if (call == Call::kHostPath) {
    return {{Condition::kIoError}, {Condition::kAccessDenied}, {Condition::kTooManyFiles}};
  }
  // The device mapping and the load address cannot fail.
  if (call == Call::kDevicePath || call == Call::kBuildNumber) return {};
  // Queries, lookups and console calls.
  return {{Condition::kIoError}};
}

// The error the tables give when the call fails so; 0 when the run goes on
// regardless, -1 when either may happen (a failed lookup only loses a hint).
int ExpectedError(Call call, const Failure& failure) {
  const Condition c = failure.condition;
  if (call == Call::kCurrentDrive || call == Call::kQueryDrive || call == Call::kCurrentDirectory) {
    return 68;
  }
  if (call == Call::kOpenForReading) {
    switch (c) {
      case Condition::kPathNotFound: return 76;
      case Condition::kTooManyFiles: return 67;
      case Condition::kLockConflict: return 70;
      case Condition::kAccessDenied:
      case Condition::kIsDirectory: return 75;
      default: return 53;
    }
  }
  if (call == Call::kOpenForWriting) {
    switch (c) {
      case Condition::kPathNotFound: return 76;
      case Condition::kTooManyFiles: return 67;
      case Condition::kLockConflict:
      case Condition::kWriteProtected: return 70;
      case Condition::kAccessDenied:
      case Condition::kIsDirectory: return 75;
      default: return 67;
    }
  }
  if (call == Call::kCreateFile) return c == Condition::kAccessDenied ? 75 : 67;
  if (call == Call::kHoldWriteLock) return 70;
  if (call == Call::kRead || call == Call::kClose || call == Call::kTruncate) {
    return c == Condition::kLockConflict ? 70 : 75;
  }
  if (call == Call::kWrite) {
    if (c == Condition::kDiskFull) return 61;
    if (c == Condition::kLockConflict || c == Condition::kWriteProtected) return 70;
    return 75;
  }
  switch (call) {
    case Call::kWriteStandardOutput:
    case Call::kIsTerminal:
    case Call::kTerminalColumns:
    case Call::kEnvironment:
    case Call::kIgnoreBreak:
    case Call::kRestoreBreak:
    case Call::kLocaleIsCp437:
    case Call::kWaitForKey: return 0;
    default: break;
  }
  return -1;
}

// The kind of open a host-path lookup serves, whose refusal its failure is:
// the open that follows it in the clean run.
Call OpenServed(const std::vector<RecordedCall>& calls, std::size_t lookup) {
  for (std::size_t i = lookup + 1; i < calls.size(); ++i) {
    const Call call = calls[i].call;
    if (call == Call::kOpenForReading || call == Call::kOpenForWriting) return call;
  }
  ADD_FAILURE() << "no open follows the host path of call " << lookup + 1;
  return Call::kHostPath;
}

struct CleanRun {
  std::string output;
  std::string report;
  std::vector<RecordedCall> calls;
};

CleanRun RecordCleanRun() {
  FakePlatform os;
  MakeBoard(os);
  platform::CallRecorder calls(os);
  EXPECT_EQ(RunProgram(calls), 0) << os.StandardOutput();
  return {os.StandardOutput(), *os.FileContent("/bbs/report.txt"), calls.Calls()};
}

TEST(FaultInjection, EveryCallOfARunFailsInEveryWay) {
  const CleanRun clean = RecordCleanRun();
  ASSERT_GT(clean.report.size(), 512u) << "the scenario writes more than one block";
  if (std::getenv("BRINDLEX_SHOW_CALLS") != nullptr) {
    for (const RecordedCall& call : clean.calls) {
      std::cout << platform::CallRecorder::Describe(call) << "\n";
    }
  }

  // Where the report was opened, cut and written in the clean run (calls
  // numbered from 1), and which call of its kind each call is.
  int open_report_call = 0;
  int cut_call = 0;
  std::vector<std::size_t> write_offsets(clean.calls.size() + 1, 0);
  std::vector<int> nth_of_kind(clean.calls.size(), 0);
  std::map<Call, int> kinds;
  std::size_t written = 0;
  for (std::size_t i = 0; i < clean.calls.size(); ++i) {
    const RecordedCall& call = clean.calls[i];
    nth_of_kind[i] = ++kinds[call.call];
    // The report's open ends with its lock.
    if ((open_report_call == 0 && call.call == Call::kOpenForWriting) ||
        call.call == Call::kHoldWriteLock) {
      open_report_call = static_cast<int>(i) + 1;
    }
    if (cut_call == 0 && call.call == Call::kTruncate) cut_call = static_cast<int>(i) + 1;
    write_offsets[i + 1] = written;
    if (call.call == Call::kWrite) written += call.size;
  }
  ASSERT_GT(open_report_call, 0);
  ASSERT_GT(cut_call, open_report_call);
  ASSERT_EQ(written, clean.report.size());

  int injected = 0;
  std::map<Call, int> injected_by_kind;
  for (int n = 1; n <= static_cast<int>(clean.calls.size()); ++n) {
    const RecordedCall& logged = clean.calls[static_cast<std::size_t>(n) - 1];
    const Call call = logged.call;
    const std::size_t write_size = call == Call::kWrite ? logged.size : 0;
    for (const Failure& failure : FailuresOf(call, write_size)) {
      ++injected;
      ++injected_by_kind[call];
      FakePlatform os;
      MakeBoard(os);
      platform::FaultInjector faults(os);
      faults.FailNth(call, nth_of_kind[static_cast<std::size_t>(n) - 1], failure.condition,
                     failure.stored);
      const int status = RunProgram(faults);
      const std::string where = "call " + std::to_string(n) + " (" +
                                platform::CallRecorder::Describe(logged) + ") failing with " +
                                std::string(platform::ConditionName(failure.condition));
      const std::string& out = os.StandardOutput();

      EXPECT_EQ(os.OpenHandleCount(), 0) << where;
      EXPECT_EQ(*os.FileContent("/bbs/callers.log"), CallerLog()) << where;
      EXPECT_EQ(*os.FileContent("/bbs/brindlex.dat"), kConfig) << where;

      const Call judged =
          call == Call::kHostPath ? OpenServed(clean.calls, static_cast<std::size_t>(n) - 1) : call;
      const int expected = ExpectedError(judged, failure);
      if (expected == 0 || (expected == -1 && status == 0)) {
        EXPECT_EQ(status, 0) << where;
        EXPECT_EQ(*os.FileContent("/bbs/report.txt"), clean.report) << where;
        continue;
      }
      ASSERT_EQ(status, 255) << where << "\n" << out;
      std::string report_line;
      if (expected > 0) {
        report_line = "\r\n" + std::string(ErrorText(expected)) + " in module BRINDLEX at address ";
      } else {
        report_line = " in module BRINDLEX at address ";
      }
      const std::size_t report_at = out.find(report_line);
      ASSERT_NE(report_at, std::string::npos) << where << "\n" << out;
      const std::size_t console_end = expected > 0 ? report_at : out.rfind("\r\n", report_at);
      EXPECT_EQ(clean.output.substr(0, console_end), out.substr(0, console_end))
          << where << ": the console shows the clean run's lines up to the failure";

      const std::string report = os.FileContent("/bbs/report.txt").value_or("<missing>");
      if (n <= open_report_call) {
        EXPECT_EQ(report, kOldReport) << where << ": untouched until the report is opened";
      } else if (n < cut_call) {
        EXPECT_EQ(report, "") << where << ": a failure before the report is written empties it";
      } else if (n == cut_call) {
        EXPECT_EQ(report, kOldReport) << where << ": a failed cut leaves the old content";
      } else if (call == Call::kWrite) {
        const std::size_t offset = write_offsets[static_cast<std::size_t>(n)];
        const std::size_t kept = failure.condition == Condition::kDiskFull ? failure.stored : 0;
        EXPECT_EQ(report, clean.report.substr(0, offset + kept)) << where;
      } else {
        EXPECT_EQ(report, clean.report) << where << ": the report was complete";
      }
    }
  }
  std::cout << "[ fault injection ] " << clean.calls.size() << " platform calls in a clean run, "
            << injected << " failures injected\n";
  for (const auto& [kind, count] : kinds) {
    std::cout << "[ fault injection ]   " << platform::CallName(kind) << ": " << count << " calls, "
              << injected_by_kind[kind] << " failures\n";
  }
  RecordProperty("platform_calls", static_cast<int>(clean.calls.size()));
  RecordProperty("failures_injected", injected);
}

}  // namespace
}  // namespace brindlex
