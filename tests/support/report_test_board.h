// SPDX-License-Identifier: MIT
// A run on the fake platform with a report channel, for the report tests.
#ifndef BRINDLEX_TESTS_SUPPORT_REPORT_TEST_BOARD_H_
#define BRINDLEX_TESTS_SUPPORT_REPORT_TEST_BOARD_H_

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "report/report_file.h"
#include "runtime/channels.h"
#include "runtime/run_context.h"
#include "runtime/run_time_error.h"
#include "support/error_of.h"
#include "testkit/fake/calls.h"
#include "testkit/fake/faults.h"
#include "testkit/fake/platform.h"
#include "testkit/fake/record.h"

namespace brindlex::report_testing {

inline constexpr char kReportPath[] = "/bbs/report.txt";

using ::brindlex::testing::ErrorOf;

// The console writer as a record: text as it came, "<EOL>" for a line end.
class RecordingConsole : public ConsoleOutput {
 public:
  void ConsoleWrite(std::string_view text) override { record_.append(text); }
  void ConsoleEndLine() override { record_ += "<EOL>"; }
  const std::string& record() const { return record_; }

 private:
  std::string record_;
};

// The current directory is /bbs (C:\BBS). The run goes through the fault
// injector and the call record to the machine.
struct Board {
  platform::FakePlatform os;
  platform::FaultInjector faults{os};
  platform::CallRecorder calls{faults};
  RunContext run{calls};
  RecordingConsole console;

  Board() { run.console = &console; }

  FileChannel& Open(std::string_view name = "report.txt") { return OpenReport(run, name); }
  // Closes channel 2 as the end of a run does; the error it raises, or 0.
  int Close() {
    return ErrorOf([this] { CloseChannel(run, kReportChannel); });
  }
  std::string Content(const std::string& path = kReportPath) const {
    return os.FileContent(path).value_or("<no file>");
  }
  // The sizes of the Write calls made so far, in order.
  std::vector<std::size_t> WriteSizes() const { return calls.WriteSizes(); }
};

}  // namespace brindlex::report_testing

#endif  // BRINDLEX_TESTS_SUPPORT_REPORT_TEST_BOARD_H_
