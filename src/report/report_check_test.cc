// SPDX-License-Identifier: MIT
#include "report/report_check.h"

#include <gtest/gtest.h>

#include <string>

#include "support/report_test_board.h"

namespace brindlex {
namespace {

using platform::Call;
using report_testing::Board;
using testing::ErrorOf;

// What OpenReport would meet, told without one call that opens, creates or
// writes: the kind of file and its host path, or the error of the open.
TEST(CheckReportTest, TellsWhatOpenReportWouldMeet) {
  struct Case {
    const char* name;
    int error;  // 0: none
    ReportCheck::Kind kind;
    const char* host_path;
  };
  // The rows cover the three kinds of target first and then the errors. Where an error is
  // expected, kind and host path are placeholders that the loop does not compare.
  const Case cases[] = {
      {"report.txt", 0, ReportCheck::Kind::kExistingFile, "/bbs/report.txt"},
      {"REPORT.TXT", 0, ReportCheck::Kind::kExistingFile, "/bbs/report.txt"},
      {"NewOne.txt", 0, ReportCheck::Kind::kNewFile, "/bbs/NewOne.txt"},
      {"nul.txt", 0, ReportCheck::Kind::kDevice, ""},
      {"SCRN:", 0, ReportCheck::Kind::kDevice, ""},
      {"", 52, {}, ""},
      {"KYBD:", 54, {}, ""},
      {"PIPE:", 68, {}, ""},
      {"callers.log", 55, {}, ""},
      {"a.b.c", 64, {}, ""},
      {"D:report.txt", 68, {}, ""},
      {"missing\\report.txt", 76, {}, ""},
      {"readonly.txt", 75, {}, ""},
      {"subdir", 75, {}, ""},
  };
  for (const Case& c : cases) {
    // A fresh board for each name keeps one case's channels and calls out of the next.
    Board board;
    board.os.AddFile("/bbs/callers.log", "CALLER #1\r\n");
    board.os.AddFile("/bbs/report.txt", "old report\r\n");
    board.os.AddFile("/bbs/readonly.txt", "kept\r\n");
    board.os.SetReadOnly("/bbs/readonly.txt");
    board.os.AddDirectory("/bbs/subdir");
    // Holds the log open on channel 1, which is what makes callers.log give 55. The calls of this
    // open are left out by counting from here.
    OpenForInput(board.run, "callers.log", 1);
    const std::size_t before = board.calls.Calls().size();
    ReportCheck check;
    EXPECT_EQ(ErrorOf([&] { check = CheckReport(board.run, c.name); }), c.error) << c.name;
    if (c.error == 0) {
      EXPECT_EQ(check.kind, c.kind) << c.name;
      // A reserved name such as nul.txt takes its host path from the resolved target while SCRN:
      // has none, so devices are compared by kind only.
      if (c.kind != ReportCheck::Kind::kDevice) {
        EXPECT_EQ(check.host_path, c.host_path) << c.name;
      }
    }
    // Probes and lookups may appear among the calls; those that open, create, write or cut may
    // not.
    for (std::size_t k = before; k < board.calls.Calls().size(); ++k) {
      const platform::RecordedCall& call = board.calls.Calls()[k];
      EXPECT_TRUE(call.call != Call::kOpenForReading && call.call != Call::kOpenForWriting &&
                  call.call != Call::kCreateFile && call.call != Call::kOpenStandardStream &&
                  call.call != Call::kWrite && call.call != Call::kTruncate)
          << c.name << ": " << platform::CallRecorder::Describe(call);
    }
    // Checked for failures and successes alike: channel 2 stays free for the real open, the old
    // report keeps its bytes and the new name is not created.
    EXPECT_EQ(board.run.channels.Find(kReportChannel), nullptr) << c.name;
    EXPECT_EQ(board.Content(), "old report\r\n") << c.name;
    EXPECT_FALSE(board.os.Exists("/bbs/NewOne.txt")) << c.name;
  }
}

}  // namespace
}  // namespace brindlex
