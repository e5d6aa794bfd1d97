// SPDX-License-Identifier: MIT
#include "app/report_guard.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "app/program.h"
#include "platform/platform_wrapper.h"
#include "testkit/fake/faults.h"
#include "testkit/fake/platform.h"
#include "testkit/fake/record.h"

namespace brindlex {
namespace {

using platform::Call;
using platform::CallRecorder;
using platform::FakePlatform;

const std::string kRule = std::string(60, '\xC4') + "\r\n";

std::string Record(int number) {
  return "CALLER #" + std::to_string(number) + "\r\nCALLER " + std::to_string(number) +
         " called at 10:15 on 09/16/91 -- 2400 baud, node 1      \r\n";
}

// A whole run on the fake, with brindlex.dat naming callers.log and then
// the report's name; the report's old bytes are given, or none.
TEST(ReportGuardTest, ARunNeverWritesOverTheConfigurationOrACallerLog) {
  struct Case {
    const char* what;
    std::string report_file;
    std::optional<std::string> old;  // the bytes of /bbs/old.txt (the report), or none
    bool refused;
  };
  const std::string settings_start = "callers.log\r\n";
  const Case cases[] = {
      {"a new report", "old.txt", std::nullopt, false},
      {"an old report", "old.txt", kRule + "   Board - last 1 callers\r\n" + kRule, false},
      {"a report whose title begins with the marker", "old.txt",
       kRule + "CALLER #1 - last 0 callers\r\n" + kRule + Record(2), false},
      {"an empty file", "old.txt", "", false},
      {"a caller log", "old.txt", Record(1), true},
      {"a caller log with CR alone", "old.txt", "x\rCALLER #1\r", true},
      {"a marker line after text", "old.txt", "notes\r\n\r\nCALLER #1", true},
      {"a rule line without its CR LF", "old.txt", std::string(60, '\xC4') + "\r" + Record(1),
       true},
      {"the marker in the middle of a line", "old.txt", "see CALLER #1\r\n", false},
      {"the marker after an LF alone", "old.txt", "notes\nCALLER #1\n", true},
      {"a caller log with LF alone", "old.txt", "CALLER #1\nCALLER 1 called at 10:15\n", true},
      {"the marker after an LF and a CR", "old.txt", "notes\n\rCALLER #1", true},
      {"the marker after a NUL", "old.txt", std::string("notes\r\0CALLER #1", 16), true},
      {"the marker spread by a NUL", "old.txt", std::string("notes\nCALL\0ER #1", 16), true},
      {"the marker after a 0x1A", "old.txt",
       "notes\r\n\x1A"
       "CALLER #1\r\n",
       false},
      {"the marker after 64 KiB", "old.txt", std::string(65536, 'x') + "\r\n" + Record(1), false},
      {"the marker at the end of 64 KiB", "old.txt", std::string(65526, 'x') + "\r\nCALLER #",
       true},
      {"brindlex.dat itself", "brindlex.dat", std::nullopt, true},
      {"brindlex.dat by another name", "BRINDLEX.DAT", std::nullopt, true},
      {"a link to brindlex.dat", "link.dat", std::nullopt, true},
      {"a device", "NUL", std::nullopt, false},
      {"a block device", "C:\\DEV\\LOOP0", std::nullopt, true},
  };
  const std::string disk = "a disk's first sector";
  for (const Case& c : cases) {
    FakePlatform fake;
    CallRecorder os(fake);
    const std::string settings = settings_start + c.report_file + "\r\nBoard\r\n5\r\n";
    fake.AddFile("/bbs/brindlex.dat", settings);
    fake.AddLink("/bbs/link.dat", "/bbs/brindlex.dat");
    fake.AddFile("/bbs/callers.log", Record(1));
    fake.AddDevice(platform::HostDevice::kNull);
    fake.AddBlockDevice("/dev/loop0", disk);
    if (c.old) fake.AddFile("/bbs/old.txt", *c.old);
    const int status = RunProgram(os);
    EXPECT_EQ(status, c.refused ? 255 : 0) << c.what;
    if (c.refused) {
      EXPECT_NE(fake.StandardOutput().find("\r\nPath/File access error in module BRINDLEX"),
                std::string::npos)
          << c.what << ": " << fake.StandardOutput();
      EXPECT_TRUE(os.FilesOpenedForWriting().empty()) << c.what;
      EXPECT_TRUE(os.FilesCut().empty()) << c.what;
      EXPECT_EQ(fake.FileContent("/bbs/old.txt"), c.old) << c.what;
      EXPECT_EQ(fake.FileContent("/bbs/brindlex.dat"), settings) << c.what;
    }
    EXPECT_EQ(fake.FileContent("/dev/loop0"), disk) << c.what;
    // The look reads at most 64 KiB, once, and only a file.
    const auto looks = os.CallsOf(Call::kReadFileStart);
    EXPECT_LE(looks.size(), 1u) << c.what;
    for (const auto& look : looks) EXPECT_EQ(look.size, kGuardBytes) << c.what;
  }
}

// The report's name made to name another file after the guard looked at it,
// just before the open (a link put in its place): the file opened is not the
// one the guard passed, and it is refused as the guard refuses, at the
// guard's location, with nothing cut.
class SwapBeforeTheOpen : public platform::PlatformWrapper {
 public:
  SwapBeforeTheOpen(FakePlatform& fake, std::function<void(FakePlatform&)> swap)
      : PlatformWrapper(fake), fake_(fake), swap_(std::move(swap)) {}
  platform::Condition OpenForWriting(const std::string& host_path,
                                     platform::OpenedFile* file) override {
    if (swap_) std::exchange(swap_, nullptr)(fake_);
    return PlatformWrapper::OpenForWriting(host_path, file);
  }

 private:
  FakePlatform& fake_;
  std::function<void(FakePlatform&)> swap_;
};

// The error report's line: "Path/File access error in module ... at address
// XXXX:XXXX", or "" when there is none.
std::string ErrorLine(const std::string& output) {
  const std::size_t at = output.find("Path/File access error");
  return at == std::string::npos ? "" : output.substr(at, output.find('\r', at) - at);
}

TEST(ReportGuardTest, ANameSwappedBetweenTheLookAndTheOpenIsRefused) {
  const std::string old_report = kRule + "   Board - last 1 callers\r\n" + kRule;
  struct Case {
    const char* what;
    bool report_exists;
    std::function<void(FakePlatform&)> swap;
    bool refused;
  } const cases[] = {
      {"no swap", true, nullptr, false},
      {"a link to the caller log", true,
       [](FakePlatform& f) { f.AddLink("/bbs/old.txt", "/bbs/callers.log"); }, true},
      {"a link to brindlex.dat", true,
       [](FakePlatform& f) { f.AddLink("/bbs/old.txt", "/bbs/brindlex.dat"); }, true},
      {"another file", true,
       [old_report](FakePlatform& f) {
         f.Remove("/bbs/old.txt");
         f.AddFile("/bbs/old.txt", old_report);
       },
       true},
      {"a link to the caller log where no report was", false,
       [](FakePlatform& f) { f.AddLink("/bbs/old.txt", "/bbs/callers.log"); }, true},
      {"no report, no swap", false, nullptr, false},
  };
  // Where the guard's own refusal is reported: a report that is a caller log.
  FakePlatform refused;
  refused.AddFile("/bbs/brindlex.dat", "callers.log\r\nold.txt\r\nBoard\r\n5\r\n");
  refused.AddFile("/bbs/callers.log", Record(1));
  refused.AddFile("/bbs/old.txt", Record(2));
  ASSERT_EQ(RunProgram(refused), 255);
  const std::string guard_error = ErrorLine(refused.StandardOutput());
  ASSERT_NE(guard_error, "");

  for (const Case& c : cases) {
    FakePlatform fake;
    const std::string settings = "callers.log\r\nold.txt\r\nBoard\r\n5\r\n";
    fake.AddFile("/bbs/brindlex.dat", settings);
    fake.AddFile("/bbs/callers.log", Record(1));
    if (c.report_exists) fake.AddFile("/bbs/old.txt", old_report);
    SwapBeforeTheOpen swapping(fake, c.swap);
    CallRecorder os(swapping);
    const int status = RunProgram(os);
    EXPECT_EQ(fake.FileContent("/bbs/callers.log"), Record(1)) << c.what;
    EXPECT_EQ(fake.FileContent("/bbs/brindlex.dat"), settings) << c.what;
    EXPECT_EQ(fake.OpenHandleCount(), 0) << c.what;
    if (!c.refused) {
      EXPECT_EQ(status, 0) << c.what << ": " << fake.StandardOutput();
      continue;
    }
    EXPECT_EQ(status, 255) << c.what;
    EXPECT_EQ(ErrorLine(fake.StandardOutput()), guard_error) << c.what;
    EXPECT_TRUE(os.FilesCut().empty()) << c.what;
    EXPECT_TRUE(os.FilesWritten().empty()) << c.what;
    EXPECT_EQ(os.Count(Call::kHoldWriteLock), 0) << c.what;
  }
}

// A file that cannot be looked at (another program holds it, it may be
// written but not read) is not refused on a guess: its open decides, as
// before the guard.
TEST(ReportGuardTest, AFileThatCannotBeReadIsLeftToItsOpen) {
  for (const platform::Condition refusal :
       {platform::Condition::kAccessDenied, platform::Condition::kLockConflict,
        platform::Condition::kIoError}) {
    FakePlatform fake;
    platform::FaultInjector os(fake);
    fake.AddFile("/bbs/brindlex.dat", "callers.log\r\nold.txt\r\nBoard\r\n5\r\n");
    fake.AddFile("/bbs/callers.log", Record(1));
    fake.AddFile("/bbs/old.txt", Record(2));  // what the look would have refused
    os.Add(platform::Fault(Call::kReadFileStart, refusal));
    EXPECT_EQ(RunProgram(os), 0) << platform::ConditionName(refusal);
    EXPECT_TRUE(fake.FileContent("/bbs/old.txt")->starts_with(kRule));
  }
}

}  // namespace
}  // namespace brindlex
