// SPDX-License-Identifier: MIT
#include "runtime/channel_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "support/report_test_board.h"

namespace brindlex {
namespace {

using platform::Call;
using platform::Condition;
using platform::HostDevice;
using report_testing::Board;
using report_testing::ErrorOf;

TEST(ChannelWriterTest, TabToFollowsTheColumnCounter) {
  struct Case {
    std::string before;  // written first
    std::int16_t column;
    std::string tab;  // what TabTo adds
  };
  const std::string x255(255, 'x');
  // TabTo compares the target with the counter plus 1. After "abc" the next column is 4, so a tab
  // to 3 ends the line and adds 2 spaces. After 255 bytes the next column is 256, so 256 adds
  // nothing and 255 starts a new line with 254 spaces. One more byte wraps the counter to 0, so a
  // tab to 3 adds 2 spaces on the same line.
  const std::vector<Case> cases = {
      {"", -5, ""},
      {"", 0, ""},
      {"", 1, ""},
      {"", 2, " "},
      {"", 15, std::string(14, ' ')},
      {"abc", 4, ""},
      {"abc", 6, "  "},
      {"abc", 3, "\r\n  "},
      {"abc", 1, "\r\n"},
      {"abc", -1, "\r\n"},
      // Bytes below 0x20 do not count; a CR starts the count again.
      {"ab\t\x01\x1A"
       "c",
       5, " "},
      {"ab\n", 4, " "},
      {"xyz\r", 3, "  "},
      {"xyz\r\n", 1, ""},
      // Bytes from 0x80 up count like any other.
      {"\xC4\xC4", 4, " "},
      // The counter runs modulo 256.
      {x255, 256, ""},
      {x255, 255, "\r\n" + std::string(254, ' ')},
      {x255 + "x", 3, "  "},
  };
  for (const Case& c : cases) {
    Board board;
    FileChannel& channel = board.Open();
    PutText(board.run, channel, c.before);
    TabTo(board.run, channel, c.column);
    // The longest case is 511 bytes, short of a full buffer, so nothing is in the file until the
    // close writes it.
    ASSERT_EQ(board.Close(), 0);
    EXPECT_EQ(board.Content(), c.before + c.tab)
        << "after " << c.before.size() << " bytes, TabTo " << c.column;
  }
}

TEST(ChannelWriterTest, PutIntegerWritesSignDigitsAndOneSpace) {
  struct Case {
    std::int16_t value;
    std::string text;
  };
  // -32768 has no positive counterpart in 16 bits; PutInteger widens the value to int before it
  // changes the sign.
  const std::vector<Case> cases = {
      {0, " 0 "}, {3, " 3 "}, {20, " 20 "}, {-1, "-1 "}, {32767, " 32767 "}, {-32768, "-32768 "},
  };
  for (const Case& c : cases) {
    Board board;
    FileChannel& channel = board.Open();
    PutInteger(board.run, channel, c.value);
    EXPECT_EQ(channel.column, c.text.size());
    ASSERT_EQ(board.Close(), 0);
    EXPECT_EQ(board.Content(), c.text) << c.value;
  }
}

TEST(ChannelWriterTest, NeverInsertsALineEndOfItsOwn) {
  Board board;
  FileChannel& channel = board.Open();
  // Longer than a buffer and than 255 columns, so a buffer is written and the counter wraps in the
  // middle of the line.
  const std::string long_text(700, 'L');
  PutText(board.run, channel, long_text);
  PutText(board.run, channel, "");
  EndLine(board.run, channel);
  EXPECT_EQ(channel.column, 0);
  PutText(board.run, channel, long_text);
  ASSERT_EQ(board.Close(), 0);
  EXPECT_EQ(board.Content(), long_text + "\r\n" + long_text);
}

// Bytes reach the file in whole 512-byte buffers and at the close, never per
// item or per line; a remainder of a buffer or more after a filled buffer
// goes in one direct write.
TEST(ChannelWriterTest, WritesWholeBuffersAndTheRestAtClose) {
  struct Case {
    std::vector<std::size_t> puts;  // sizes of successive PutText calls
    std::vector<std::size_t> before_close;
    std::vector<std::size_t> all;
  };
  // A put that exactly fills the buffer is written at once, so 512 bytes leave nothing for the
  // close. With 100 bytes held, 412 more complete the first write: of 1200 bytes, 788 remain and
  // go out directly; of 924, 512 remain, just enough for a direct write; of 923, 511 remain and
  // wait for the close.
  const std::vector<Case> cases = {
      {{}, {}, {}},
      {{60, 2, 43, 2, 60, 2, 28, 2, 28, 2, 28, 2, 60, 2}, {}, {321}},
      {{512}, {512}, {512}},
      {{500, 12, 1}, {512}, {512, 1}},
      {{30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30,
        30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30,
        30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30},
       {512, 512},
       {512, 512, 476}},
      {{100, 1200}, {512, 788}, {512, 788}},
      {{100, 924}, {512, 512}, {512, 512}},
      {{100, 600}, {512}, {512, 188}},
      {{100, 923}, {512}, {512, 511}},
      {{2000}, {512, 1488}, {512, 1488}},
  };
  for (const Case& c : cases) {
    Board board;
    board.os.AddFile(report_testing::kReportPath, "old content");
    FileChannel& channel = board.Open();
    std::string expected;
    char next = 'a';
    for (const std::size_t size : c.puts) {
      const std::string text(size, next);
      next = next == 'z' ? 'a' : static_cast<char>(next + 1);
      PutText(board.run, channel, text);
      expected += text;
    }
    EXPECT_EQ(board.WriteSizes(), c.before_close) << expected.size() << " bytes";
    ASSERT_EQ(board.Close(), 0);
    EXPECT_EQ(board.WriteSizes(), c.all) << expected.size() << " bytes";
    // This holds for the case without puts too: CompleteOutput makes the pending cut itself when
    // there was nothing to write.
    EXPECT_EQ(board.calls.Count(Call::kTruncate), 1);
    EXPECT_EQ(board.Content(), expected);
  }
}

// The file keeps its old content until the first write or the close.
TEST(ChannelWriterTest, CutsTheOldContentBeforeTheFirstWrite) {
  Board board;
  const std::string old(2000, 'o');
  board.os.AddFile(report_testing::kReportPath, old);
  FileChannel& channel = board.Open();
  PutText(board.run, channel, "new");
  EXPECT_EQ(board.Content(), old);
  // 3 bytes held and 509 more make 512, so this call fills the buffer and sets off the cut and the
  // first write.
  PutText(board.run, channel, std::string(509, 'n'));
  EXPECT_EQ(board.Content(), "new" + std::string(509, 'n'));
  EXPECT_FALSE(channel.cut_pending);
  PutText(board.run, channel, "tail");
  ASSERT_EQ(board.Close(), 0);
  EXPECT_EQ(board.Content(), "new" + std::string(509, 'n') + "tail");

  const auto& log = board.calls.Calls();
  const auto first_write = std::find_if(log.begin(), log.end(),
                                        [](const auto& call) { return call.call == Call::kWrite; });
  ASSERT_NE(first_write, log.begin());
  EXPECT_EQ(std::prev(first_write)->call, Call::kTruncate) << board.calls.Describe();
}

TEST(ChannelWriterTest, AChannelClosedUnwrittenLeavesAnEmptyFile) {
  Board board;
  board.os.AddFile(report_testing::kReportPath, "a report of an earlier run\r\n");
  board.Open();
  // With an empty buffer CompleteOutput skips the write but still makes the cut, which removes the
  // old report.
  ASSERT_EQ(board.Close(), 0);
  EXPECT_EQ(board.Content(), "");
  EXPECT_EQ(board.WriteSizes(), std::vector<std::size_t>{});
  EXPECT_EQ(board.run.memory.InUse(), 0u);
  EXPECT_EQ(board.os.OpenHandleCount(), 0);
}

// A character device takes every byte at once and never sees 0x1A; nothing
// is cut.
TEST(ChannelWriterTest, ACharacterDeviceTakesEachByteAtOnce) {
  Board board;
  board.os.AddDevice(HostDevice::kSerial1);
  FileChannel& channel = board.Open("COM1:9600,N,8,1");
  EXPECT_TRUE(channel.character_device);
  EXPECT_EQ(channel.buffer.size(), 1u);
  EXPECT_EQ(board.os.RawHandleCount(), 1);
  PutText(board.run, channel,
          "ab\x1A"
          "c");
  EndLine(board.run, channel);
  // Five writes for six bytes: a, b, c, CR and LF are passed on, and the 0x1A is skipped before it
  // reaches a write.
  EXPECT_EQ(board.WriteSizes(), (std::vector<std::size_t>{1, 1, 1, 1, 1}));
  EXPECT_EQ(board.os.DeviceOutput(HostDevice::kSerial1), "abc\r\n");
  ASSERT_EQ(board.Close(), 0);
  EXPECT_EQ(board.WriteSizes().size(), 5u);
  // Device bytes go through WriteToHandle too, which cuts whenever a cut is pending; a device
  // channel must therefore be opened with none pending.
  EXPECT_EQ(board.calls.Count(Call::kTruncate), 0);
  EXPECT_EQ(board.os.RawHandleCount(), 0);
  EXPECT_EQ(board.run.memory.InUse(), 0u);
}

TEST(ChannelWriterTest, ScrnMakesEachCrLfOneConsoleLineEnd) {
  Board board;
  FileChannel& channel = board.Open("scrn:");
  PutText(board.run, channel, "ab\r");
  // The CR is held back in the channel's buffer, even across calls, until the next byte decides
  // what it is.
  EXPECT_EQ(board.console.record(), "ab");
  // The first LF completes the held CR as a line end. The CR before x turns out to be plain and is
  // passed on, and the 0x1A is dropped. Of the two CRs in a row, the second pushes the first out
  // as plain and then pairs with the LF; the last LF has no CR before it and is written as it is.
  PutText(board.run, channel, "\ncd\rx\x1Ay\r\r\n\n");
  PutText(board.run, channel, "last\r");
  ASSERT_EQ(board.Close(), 0);
  EXPECT_EQ(board.console.record(), "ab<EOL>cd\rxy\r<EOL>\nlast\r");
  EXPECT_EQ(board.run.memory.InUse(), 0u);
}

TEST(ChannelWriterTest, RefusedWritesRaiseTheirErrorAndAreNotRetried) {
  struct Case {
    Condition condition;
    int error;
  };
  const std::vector<Case> cases = {
      {Condition::kLockConflict, 70},
      {Condition::kWriteProtected, 70},
      {Condition::kAccessDenied, 75},
      {Condition::kIoError, 75},
  };
  for (const Case& c : cases) {
    Board board;
    FileChannel& channel = board.Open();
    PutText(board.run, channel, std::string(512, 'a'));
    ASSERT_EQ(board.WriteSizes().size(), 1u);
    PutText(board.run, channel, std::string(100, 'b'));
    // The cut is done; the next write, of a full buffer, fails.
    board.faults.FailNext(Call::kWrite, c.condition);
    EXPECT_EQ(ErrorOf([&] { PutText(board.run, channel, std::string(412, 'c')); }), c.error)
        << platform::ConditionName(c.condition);
    // The end of the run closes the channel without a second failure.
    EXPECT_EQ(board.Close(), 0) << platform::ConditionName(c.condition);
    // The refused write counts as the second; the 512 bytes it was given were dropped, so the
    // close has nothing to write.
    EXPECT_EQ(board.WriteSizes().size(), 2u);
    EXPECT_EQ(board.Content(), std::string(512, 'a'));
    EXPECT_EQ(board.run.memory.InUse(), 0u);
    EXPECT_EQ(board.os.OpenHandleCount(), 0);
  }
}

TEST(ChannelWriterTest, ARefusedCutIsAnAccessErrorAndIsNotRetried) {
  Board board;
  board.os.AddFile(report_testing::kReportPath, "old");
  FileChannel& channel = board.Open();
  PutText(board.run, channel, "new");
  board.faults.FailNext(Call::kTruncate, Condition::kIoError);
  // The close has "new" to write, and WriteToHandle makes the cut first; its refusal raises 75
  // before the write is reached.
  EXPECT_EQ(board.Close(), 75);
  // CutIfPending clears cut_pending before it calls Truncate, so a failed cut is not tried again.
  EXPECT_EQ(board.calls.Count(Call::kTruncate), 1);
  EXPECT_EQ(board.WriteSizes().size(), 0u);
  EXPECT_EQ(board.Content(), "old");
  EXPECT_EQ(board.run.channels.Find(2), nullptr);
  EXPECT_EQ(board.os.OpenHandleCount(), 0);
}

// Disk full: the file keeps what it took, and channel 2 is closed and freed
// before 61 is raised.
TEST(ChannelWriterTest, DiskFullKeepsWhatTheFileTookAndFreesTheChannel) {
  {
    Board board;
    FileChannel& channel = board.Open();
    // 512 bytes are written and 88 stay in the buffer, which the 424 below fill again. The failing
    // write takes 100 of its 512 bytes: the 88 held and 12 of the new ones.
    PutText(board.run, channel, std::string(600, 'a'));
    board.faults.FailNext(Call::kWrite, Condition::kDiskFull, 100);
    EXPECT_EQ(ErrorOf([&] { PutText(board.run, channel, std::string(424, 'b')); }), 61);
    EXPECT_EQ(board.run.channels.Find(2), nullptr);
    EXPECT_EQ(board.run.memory.InUse(), 0u);
    EXPECT_EQ(board.os.OpenHandleCount(), 0);
    EXPECT_EQ(board.Content(), std::string(512, 'a') + std::string(88, 'a') + std::string(12, 'b'));
    // RaiseWriteFailure has already released the channel, so the close finds nothing left to
    // write.
    EXPECT_EQ(board.Close(), 0);
  }
  {
    // A write that stores fewer bytes than given, at the close.
    Board board;
    board.os.SetDiskCapacity(300);
    FileChannel& channel = board.Open();
    PutText(board.run, channel, std::string(321, 'r'));
    EXPECT_EQ(board.Close(), 61);
    EXPECT_EQ(board.Content(), std::string(300, 'r'));
    EXPECT_EQ(board.run.channels.Find(2), nullptr);
    EXPECT_EQ(board.run.memory.InUse(), 0u);
    EXPECT_EQ(board.os.OpenHandleCount(), 0);
  }
  {
    // A direct write of a long remainder.
    Board board;
    board.os.SetDiskCapacity(1000);
    FileChannel& channel = board.Open();
    EXPECT_EQ(ErrorOf([&] { PutText(board.run, channel, std::string(3000, 'd')); }), 61);
    // The first 512 bytes fill the empty buffer; the remaining 2488 go out in one write, of which
    // 488 still fit under the limit of 1000.
    EXPECT_EQ(board.WriteSizes(), (std::vector<std::size_t>{512, 2488}));
    EXPECT_EQ(board.Content(), std::string(1000, 'd'));
    EXPECT_EQ(board.run.channels.Find(2), nullptr);
  }
}

TEST(ChannelWriterTest, ADeviceThatRefusesOrTakesLessIsADeviceError) {
  // Disk full is among them because on a disk file it releases the channel; on a device it gives
  // 57 like the others, and the channel stays open until the close.
  for (const Condition condition :
       {Condition::kIoError, Condition::kDiskFull, Condition::kLockConflict}) {
    Board board;
    board.os.AddDevice(HostDevice::kPrinter1);
    FileChannel& channel = board.Open("LPT1:");
    PutText(board.run, channel, "ok");
    board.faults.FailNext(Call::kWrite, condition);
    EXPECT_EQ(ErrorOf([&] { PutText(board.run, channel, "xy"); }), 57)
        << platform::ConditionName(condition);
    EXPECT_EQ(board.Close(), 0);
    // The refusal of x ends the call, so y is never offered, and the emptied buffer leaves the
    // close nothing to send.
    EXPECT_EQ(board.os.DeviceOutput(HostDevice::kPrinter1), "ok");
  }
}

}  // namespace
}  // namespace brindlex
