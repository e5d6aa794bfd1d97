// SPDX-License-Identifier: MIT
#include "log/caller_log.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "log/caller_entry.h"
#include "log/line_rules.h"
#include "runtime/byte_source.h"
#include "runtime/channels.h"
#include "support/scan_parts.h"
#include "testkit/fake/platform.h"

namespace brindlex {
namespace {

using platform::FakePlatform;

// The 27 bytes at the end of a detail line that the derivation drops unseen.
const std::string kTail = " on node 1 at 2400 baud  ok";

std::string Detail(const std::string& name) {
  return name + " called at 10:15 on 09/16/91" + kTail;
}
std::string Entry(const std::string& name) {
  return name + " - at 10:15 on 09/16/91.";
}

std::string Record(int n) {
  return "CALLER #" + std::to_string(n) + "\r\n" + Detail("USER " + std::to_string(n)) +
         "\r\n   Read 2 messages, left 0\r\n";
}
std::string RecordEntry(int n) {
  return Entry("USER " + std::to_string(n));
}

// A run on the fake platform as far as the scan: the log on channel 1, a
// second open channel in the place of the report, and the settings texts.
class ScanRun {
 public:
  ScanRun(std::string log, int max_callers, LogSource source = LogSource::kFile) : run_(os_) {
    if (source == LogSource::kFile) {
      os_.AddFile("/bbs/callers.log", std::move(log));
    } else {
      os_.AddCharacterDevice("/bbs/callers.log", std::move(log));
    }
    os_.AddFile("/bbs/lastten.txt", "");
    settings_.emplace_back(run_.memory, "CALLERS.LOG");
    settings_.emplace_back(run_.memory, "LASTTEN.TXT");
    settings_.emplace_back(run_.memory, "The Board");
    OpenForInput(run_, "lastten.txt", 2);
    channel_ = &OpenForInput(run_, "callers.log", 1);
    callers_.Capacity = static_cast<std::int16_t>(max_callers);
  }

  // The error number of the scan, 0 when it completes.
  int Scan() {
    try {
      ScanCallerLog(run_, *channel_, callers_);
    } catch (const RunTimeError& error) {
      return error.number();
    }
    return 0;
  }
  // The kept entries, oldest first.
  std::vector<std::string> Kept() const {
    std::vector<std::string> kept;
    for (int k = 1; k <= callers_.Count; ++k) kept.push_back(callers_.Slot(k).bytes());
    return kept;
  }
  RunContext& run() { return run_; }
  FileChannel& channel() { return *channel_; }
  std::size_t InUseBefore() const { return in_use_before_; }
  void MarkInUse() { in_use_before_ = run_.memory.InUse(); }

 private:
  FakePlatform os_;
  RunContext run_;
  std::vector<HeldText> settings_;
  FileChannel* channel_ = nullptr;
  RecentCallers callers_;
  std::size_t in_use_before_ = 0;
};

using Entries = std::vector<std::string>;

TEST(ScanCallerLogTest, FindsTheRecordsOfSmallLogs) {
  const std::string detail = Detail("JOHN DOE");
  const std::string entry = Entry("JOHN DOE");
  struct Case {
    const char* what;
    std::string log;
    int error;
    Entries kept;
  };
  const std::vector<Case> cases = {
      {"empty log", "", 0, {}},
      {"0x1A first", "\x1A" + Record(1), 0, {}},
      {"0x1A after the last line end", Record(1) + "\x1A", 0, {RecordEntry(1)}},
      {"0x1A between records", Record(1) + "\x1A" + Record(2), 0, {RecordEntry(1)}},
      {"0x1A ends a detail line", "CALLER #1\r\n" + detail + "\x1A" + "xx\r\n", 0, {entry}},
      {"detail line without line end", "CALLER #1\r\n" + detail, 0, {entry}},
      {"CALLER #17", "CALLER #17\r\n" + detail + "\r\n", 0, {entry}},
      {"CALLER # exactly", "CALLER #\r\n" + detail + "\r\n", 0, {entry}},
      {"Caller #17", "Caller #17\r\n" + detail + "\r\n", 0, {}},
      {" CALLER #17", " CALLER #17\r\n" + detail + "\r\n", 0, {}},
      {"CALLER#17", "CALLER#17\r\n" + detail + "\r\n", 0, {}},
      {"CALLER shorter than the marker", "CALLER \r\n" + detail + "\r\n", 0, {}},
      {"NUL inside the marker", std::string("CALL\0ER #1\r\n", 12) + detail + "\r\n", 0, {entry}},
      {"marker across a refill", std::string(505, '-') + "\r\nCALLER #1\r\n" + detail, 0, {entry}},
      {"the detail line is not tested for the marker",
       "CALLER #1\r\nCALLER #2 " + detail + "\r\n" + detail + "\r\n",
       0,
       {Entry("CALLER #2 JOHN DOE")}},
      {"two marker lines in a row", "CALLER #1\r\nCALLER #2\r\n" + detail + "\r\n", 5, {}},
      {"detail line of NULs", "CALLER #1\r\n" + std::string(40, '\0') + "\r\n", 5, {}},
      {"marker line last", Record(1) + "CALLER #2\r\n", 62, {}},
      {"marker line last before 0x1A", "CALLER #1\r\n\x1A" + detail, 62, {}},
      {"marker line without line end", "CALLER #1", 62, {}},
      {"no CR, starting with the marker", "CALLER #1\n" + detail + "\n", 62, {}},
      {"no CR", "JOHN DOE\n" + detail + "\n", 0, {}},
      {"long lines between records",
       std::string(5000, 'x') + "\r\n" + Record(1) + std::string(9000, 'y') + "\r\n",
       0,
       {RecordEntry(1)}},
  };
  for (const Case& c : cases) {
    ScanRun scan(c.log, 20);
    EXPECT_EQ(scan.Scan(), c.error) << c.what;
    if (c.error == 0) {
      EXPECT_EQ(scan.Kept(), c.kept) << c.what;
    }
    EXPECT_NE(scan.run().channels.Find(1), nullptr) << c.what << ": the log stays open";
  }
}

// On a character device (a FIFO, a terminal) a 0x1A is data, except where
// the scan tests for the end, where the next line that is no detail line
// would start: there it ends the data, as Ctrl+Z ends a log typed at a
// terminal. On a file the data end at the first 0x1A wherever it stands.
TEST(ScanCallerLogTest, ADeviceEndsItsDataAtA0x1AOnlyWhereALineWouldStart) {
  const std::string detail = Detail("JOHN DOE");
  struct Case {
    const char* what;
    std::string log;
    int device_error;
    Entries device_kept;
    int file_error;
    Entries file_kept;
  };
  const std::vector<Case> cases = {
      {"0x1A at a line's start",
       Record(1) + "\x1A\r\n" + Record(2),
       0,
       {RecordEntry(1)},
       0,
       {RecordEntry(1)}},
      {"0x1A first", "\x1A" + Record(1), 0, {}, 0, {}},
      {"0x1A after a lone CR", "x\r\x1A" + Record(1), 0, {}, 0, {}},
      {"0x1A first in a detail line",
       "CALLER #1\r\n\x1A" + detail + "\r\n" + Record(2),
       0,
       {"\x1A" + Entry("JOHN DOE"), RecordEntry(2)},
       62,
       {}},
      {"0x1A inside a line", "ab\x1A\r\n" + Record(1), 0, {RecordEntry(1)}, 0, {}},
      {"0x1A inside a detail line",
       "CALLER #1\r\nJOHN\x1A" + detail + "\r\n",
       0,
       {Entry("JOHN\x1AJOHN DOE")},
       5,
       {}},
      {"0x1A after a marker line that is a detail line",
       "CALLER #1\r\nCALLER #2 " + detail + "\r\n\x1A" + Record(3),
       0,
       {Entry("CALLER #2 JOHN DOE")},
       0,
       {Entry("CALLER #2 JOHN DOE")}},
  };
  for (const Case& c : cases) {
    for (const LogSource source : {LogSource::kCharacterDevice, LogSource::kFile}) {
      const bool device = source == LogSource::kCharacterDevice;
      ScanRun scan(c.log, 20, source);
      EXPECT_EQ(scan.Scan(), device ? c.device_error : c.file_error) << c.what << device;
      EXPECT_EQ(scan.Kept(), device ? c.device_kept : c.file_kept) << c.what << device;
      EXPECT_TRUE(InputAtEnd(scan.channel())) << c.what << device << ": the end is final";
    }
  }
}

TEST(ScanCallerLogTest, KeepsTheLastMaxCallersEntries) {
  struct Case {
    int max_callers;
    int records;
    int first_kept;  // the oldest kept record
  };
  for (const Case& c : {Case{0, 2, 3}, Case{3, 5, 3}, Case{5, 2, 1}, Case{20, 25, 6},
                        Case{20, 20, 1}, Case{1, 4, 4}}) {
    std::string log;
    for (int n = 1; n <= c.records; ++n) log += Record(n);
    ScanRun scan(log, c.max_callers);
    ASSERT_EQ(scan.Scan(), 0);
    Entries expected;
    for (int n = c.first_kept; n <= c.records; ++n) expected.push_back(RecordEntry(n));
    EXPECT_EQ(scan.Kept(), expected) << c.max_callers << " of " << c.records;
  }
}

TEST(ScanCallerLogTest, MalformedRecordStopsTheScanEvenWhenNothingIsKept) {
  ScanRun scan(
      Record(1) + "CALLER #2\r\nJOHN DOE at 10:15 on 09/16/91" + kTail + "\r\n" + Record(3), 0);
  EXPECT_EQ(scan.Scan(), 5);
}

// Text memory during a real scan: two channel buffers, the settings texts,
// the current line, the kept entries and the texts of one derivation.
TEST(ScanCallerLogTest, LongLinesAgainstTextMemory) {
  const std::string bulk(19954, '9');  // in the time part, past what the entry shows
  const std::string big_detail = "JOHN DOE called at " + bulk + kTail;
  ASSERT_EQ(big_detail.size(), 20000u);
  const std::string huge(32000, 'x');
  struct Case {
    const char* what;
    std::string log;
    int error;
  };
  const std::vector<Case> cases = {
      {"20,000-byte detail line", "CALLER #1\r\n" + big_detail + "\r\n" + Record(2), 0},
      {"32,000-byte other line", Record(1) + huge + "\r\n" + Record(2), 14},
      {"32,000-byte marker line", "CALLER #" + huge + "\r\n" + Detail("JOHN") + "\r\n", 14},
      {"32,000-byte detail line", "CALLER #1\r\nJOHN called at " + huge + "\r\n", 14},
      {"32,000 bytes without CR", huge, 14},
  };
  for (const Case& c : cases) {
    ScanRun scan(c.log, 20);
    EXPECT_EQ(scan.Scan(), c.error) << c.what;
  }
  ScanRun scan("CALLER #1\r\n" + big_detail + "\r\n", 20);
  scan.MarkInUse();
  ASSERT_EQ(scan.Scan(), 0);
  EXPECT_EQ(scan.Kept(), Entries{"JOHN DOE - " + bulk.substr(bulk.size() - 20) + "."});
  EXPECT_EQ(scan.run().memory.InUse(), scan.InUseBefore() + scan.Kept()[0].size());
}

// A line that is only measured obeys the same limit as one that is held.
TEST(ScanCallerLogTest, MeasuredLinesHaveTheLimitOfHeldLines) {
  for (const bool marker : {false, true}) {
    ScanRun probe("", 20);
    const std::size_t longest = probe.run().memory.Free() / 2;
    for (const std::size_t length : {longest, longest + 1}) {
      const std::string line =
          marker ? "CALLER #" + std::string(length - 8, 'x') : std::string(length, 'x');
      ScanRun scan(line + "\r\n" + (marker ? Detail("JOHN") + "\r\n" : ""), 20);
      EXPECT_EQ(scan.Scan(), length == longest ? 0 : 14)
          << (marker ? "marker" : "other") << " line of " << length;
    }
  }
}

// Near the limits of text memory a detail line fails where the steps of
// the rules would fail one by one: held after a read that leaves room for a
// second copy, then derived, the entry held while the derivation ends.
TEST(ScanCallerLogTest, DetailLinesNearTheLimitFailWhereTheStepsFail) {
  const std::size_t free = ScanRun("", 20).run().memory.Free();
  const auto by_steps = [free](const std::string& detail) {
    TextMemory memory;
    memory.Acquire(TextMemory::kCapacity - free);
    try {
      memory.Require(2 * detail.size());
      const HeldText held(memory, detail);
      const HeldText entry = MakeCallerEntry(memory, detail);
      return std::make_pair(0, entry.size());
    } catch (const RunTimeError& error) {
      return std::make_pair(error.number(), std::size_t{0});
    }
  };
  // A long name is held three times at once in the derivation, a long time
  // only in the detail line; a line without a separator fails with 5 once
  // it is read.
  const auto long_name = [](std::size_t n) {
    return std::string(n - 55, 'N') + " called" + Detail("").substr(7);
  };
  const auto long_time = [](std::size_t n) {
    return "JOHN called at " + std::string(n - 42, '9') + kTail;
  };
  std::set<int> outcomes;
  for (const std::size_t around : {free / 3, free / 2}) {
    for (std::size_t n = around - 30; n <= around + 30; ++n) {
      for (const std::string& detail : {long_name(n), long_time(n), std::string(n, 'x')}) {
        ScanRun scan("CALLER #1\r\n" + detail + "\r\n", 20);
        scan.MarkInUse();
        const int error = scan.Scan();
        const auto [expected, entry_size] = by_steps(detail);
        outcomes.insert(expected);
        EXPECT_EQ(error, expected) << detail.size() << " bytes: " << detail.substr(0, 20);
        if (error == 0 && expected == 0) {
          EXPECT_EQ(scan.run().memory.InUse(), scan.InUseBefore() + entry_size);
        }
      }
    }
  }
  EXPECT_EQ(outcomes, (std::set<int>{0, 5, 14}));
}

TEST(ScanCallerLogTest, KeptEntriesShareTextMemory) {
  struct Case {
    std::size_t entry_size;
    int error;
  };
  for (const Case& c : {Case{2000, 0}, Case{3500, 14}}) {
    const std::string name(c.entry_size - 24, 'N');
    std::string log;
    for (int n = 1; n <= 25; ++n)
      log += "CALLER #" + std::to_string(n) + "\r\n" + Detail(name) + "\r\n";
    ScanRun scan(log, 20);
    scan.MarkInUse();
    EXPECT_EQ(scan.Scan(), c.error) << c.entry_size;
    if (c.error == 0) {
      const Entries kept = scan.Kept();
      ASSERT_EQ(kept.size(), 20u);
      EXPECT_EQ(kept[0], Entry(name));
      EXPECT_EQ(kept[0].size(), c.entry_size);
      EXPECT_EQ(scan.run().memory.InUse(), scan.InUseBefore() + 20 * c.entry_size);
    }
  }
}

}  // namespace
}  // namespace brindlex
