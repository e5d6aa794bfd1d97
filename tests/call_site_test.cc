// SPDX-License-Identifier: MIT
// Every run-time operation that fails raises at the site its caller gives,
// however deep in the run-time support the failure is found.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "config/field_reader.h"
#include "log/caller_entry.h"
#include "model/read_line.h"
#include "report/report_file.h"
#include "runtime/channel_writer.h"
#include "runtime/channels.h"
#include "runtime/run_context.h"
#include "runtime/run_time_error.h"
#include "support/scan_parts.h"
#include "testkit/fake/platform.h"

namespace brindlex {
namespace {

using platform::FakePlatform;

// The text in what labels a failure, error is the run-time error number expected, and fail must
// hand site to exactly one call, the one that should raise. Setup calls get no site, so an error
// from one of them would show up as the wrong site.
struct Case {
  const char* what;
  int error;
  // Sets the scene, then makes the failing call at the site.
  std::function<void(FakePlatform& os, RunContext& run, CallSite site)> fail;
};

TEST(CallSiteTest, EachOperationRaisesAtItsCallersSite) {
  const std::vector<Case> cases = {
      {"a missing file opened for input", 53,
       [](FakePlatform&, RunContext& run, CallSite site) {
         OpenForInput(run, "missing.log", 1, site);
       }},
      {"a forbidden byte in a name for input", 64,
       [](FakePlatform&, RunContext& run, CallSite site) { OpenForInput(run, "a+b", 1, site); }},
      {"a drive that does not exist", 68,
       [](FakePlatform&, RunContext& run, CallSite site) { OpenForInput(run, "d:x", 1, site); }},
      {"an output device opened for input", 54,
       [](FakePlatform&, RunContext& run, CallSite site) { OpenForInput(run, "LPT1:", 1, site); }},
      {"no room for a channel's buffer", 7,
       [](FakePlatform& os, RunContext& run, CallSite site) {
         // The file has to exist, or the open could end in error 53 instead. Acquire then leaves
         // only 10 of the capacity free, too little for the buffer.
         os.AddFile("/bbs/callers.log", "x");
         run.memory.Acquire(TextMemory::kCapacity - 10);
         OpenForInput(run, "callers.log", 1, site);
       }},
      {"a forbidden byte in the report's name", 64,
       [](FakePlatform&, RunContext& run, CallSite site) { OpenReport(run, "re;port", site); }},
      {"a read-only report", 75,
       [](FakePlatform& os, RunContext& run, CallSite site) {
         os.AddFile("/bbs/report.txt", "kept");
         os.SetReadOnly("/bbs/report.txt");
         OpenReport(run, "report.txt", site);
       }},
      {"a text field after the end of the data", 62,
       [](FakePlatform& os, RunContext& run, CallSite site) {
         os.AddFile("/bbs/empty.dat", "");
         ReadTextField(run, OpenForInput(run, "empty.dat", 1), site);
       }},
      {"a number field that overflows", 6,
       [](FakePlatform& os, RunContext& run, CallSite site) {
         os.AddFile("/bbs/big.dat", "99999\r\n");
         ReadIntegerField(run, OpenForInput(run, "big.dat", 1), site);
       }},
      {"a line after the end of the data", 62,
       [](FakePlatform& os, RunContext& run, CallSite site) {
         os.AddFile("/bbs/empty.log", "");
         model::ReadLine(run, OpenForInput(run, "empty.log", 1), site);
       }},
      {"a line too long for text memory", 14,
       [](FakePlatform& os, RunContext& run, CallSite site) {
         os.AddFile("/bbs/long.log", std::string(40000, 'x') + "\r\n");
         model::ReadLine(run, OpenForInput(run, "long.log", 1), site);
       }},
      {"a full buffer that the disk does not take", 61,
       [](FakePlatform& os, RunContext& run, CallSite site) {
         // 600 bytes overfill the channel's buffer, so PutText itself has to write, and the disk
         // has room for 100.
         os.SetDiskCapacity(100);
         PutText(run, OpenReport(run, "report.txt"), std::string(600, 'x'), site);
       }},
      {"the last bytes that the disk does not take at the close", 61,
       [](FakePlatform& os, RunContext& run, CallSite site) {
         // Ten bytes fit in the buffer, so PutText succeeds without a site and the disk's limit of
         // 5 is met only when CloseChannel writes them out.
         os.SetDiskCapacity(5);
         PutText(run, OpenReport(run, "report.txt"), "0123456789");
         CloseChannel(run, kReportChannel, site);
       }},
      {"a detail line shorter than its tail", 5,
       [](FakePlatform&, RunContext& run, CallSite site) {
         MakeCallerEntry(run.memory, "abc", site);
       }},
      {"a detail line without its separator", 5,
       [](FakePlatform&, RunContext& run, CallSite site) {
         // Sixty characters are enough to hold the tail, unlike the three above, so the missing
         // separator is what raises error 5.
         MakeCallerEntry(run.memory, std::string(60, 'x'), site);
       }},
      {"text memory exhausted", 14,
       [](FakePlatform&, RunContext& run, CallSite site) {
         run.memory.Acquire(TextMemory::kCapacity + 1, site);
       }},
  };
  // Counting up gives each case its own line, 1001 for the first, so a site left over from an
  // earlier case would not match.
  unsigned line = 1000;
  for (const Case& c : cases) {
    // New for each case, since some cases use up text memory or limit the disk.
    FakePlatform os;
    RunContext run(os);
    const CallSite site("src/app/somewhere.cc", ++line);
    try {
      c.fail(os, run, site);
      // Records the failure without leaving the loop, so the remaining cases still run.
      ADD_FAILURE() << c.what << ": nothing raised";
    } catch (const RunTimeError& error) {
      EXPECT_EQ(error.number(), c.error) << c.what;
      // The error carries the id, not the CallSite itself, so the expected value is made with
      // CallSiteId too.
      EXPECT_EQ(error.site(), CallSiteId(site)) << c.what;
    }
  }
}

TEST(CallSiteTest, TheNumberDependsOnThePathWithinTheTreeAndTheLine) {
  const CallSite here("/home/op/brindlex/src/app/program.cc", 40);
  // The folder src occurs twice here, and the last one counts: cutting at the first would give
  // src/checkout/src/app/program.cc.
  const CallSite elsewhere("/srv/build/src/checkout/src/app/program.cc", 40);
  const CallSite mapped("src/app/program.cc", 40);
  EXPECT_EQ(SourceRelativePath(here.file), "src/app/program.cc");
  EXPECT_EQ(SourceRelativePath(elsewhere.file), "src/app/program.cc");
  // The separators stay backslashes; the path is cut, not converted.
  EXPECT_EQ(SourceRelativePath("C:\\work\\src\\app\\program.cc"), "src\\app\\program.cc");
  // With no src in it, a path comes back whole.
  EXPECT_EQ(SourceRelativePath("program.cc"), "program.cc");
  EXPECT_EQ(CallSiteId(here), CallSiteId(elsewhere));
  EXPECT_EQ(CallSiteId(here), CallSiteId(mapped));
  // Each of these two sites differs from here in one thing, first the line, then the folder under
  // src.
  EXPECT_NE(CallSiteId(here), CallSiteId(CallSite("src/app/program.cc", 41)));
  EXPECT_NE(CallSiteId(here), CallSiteId(CallSite("src/log/program.cc", 40)));
}

}  // namespace
}  // namespace brindlex
