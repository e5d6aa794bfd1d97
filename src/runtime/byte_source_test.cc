// SPDX-License-Identifier: MIT
#include "runtime/byte_source.h"

#include <gtest/gtest.h>

#include <string>

#include "runtime/channels.h"
#include "runtime/run_context.h"
#include "support/scan_parts.h"
#include "testkit/fake/faults.h"
#include "testkit/fake/platform.h"
#include "testkit/fake/record.h"

namespace brindlex {
namespace {

using platform::Call;
using platform::FakePlatform;

// Drives channel reads over a fake platform and checks which bytes arrive, where the data end and
// how refusals surface. Each test gives the fake a file or a device, opens it as channel 1 and
// takes bytes until the end or an error. Where reads are counted or made to fail, a wrapper stands
// around the fake, and the RunContext must be built on that wrapper for it to see the calls.
std::string TakeAll(FileChannel& channel) {
  std::string bytes;
  for (int byte = TakeByte(channel); byte != kNoByte; byte = TakeByte(channel)) {
    bytes.push_back(static_cast<char>(byte));
  }
  return bytes;
}

TEST(ByteSourceTest, DataEndAtThePhysicalEndOrTheFirstEofByte) {
  struct Case {
    const char* name;
    std::string content;
    std::string data;
    // "abc" costs two, one for its bytes and one that returns nothing; "ab", 0x1A, "cd" costs one,
    // as the 0x1A sets end_met and later refills return without reading.
    int reads;  // 512-byte reads, the one that finds the end included
  };
  const std::string block(512, 'a');
  const std::vector<Case> cases = {
      {"empty file", "", "", 1},
      {"short file", "abc", "abc", 2},
      {"exactly one block", block, block, 2},
      {"one block and a byte", block + "b", block + "b", 3},
      {"0x1A ends the data",
       "ab\x1A"
       "cd",
       "ab", 1},
      {"0x1A first",
       "\x1A"
       "abc",
       "", 1},
      {"0x1A as the first byte of the second block",
       block + "\x1A"
               "zz",
       block, 2},
      {"bytes after a 0x1A are never read", block + "\x1A" + block + block, block, 2},
  };
  for (const Case& c : cases) {
    FakePlatform os;
    platform::CallRecorder calls(os);
    os.AddFile("/bbs/data.txt", c.content);
    RunContext run(calls);
    FileChannel& channel = OpenForInput(run, "data.txt", 1);
    EXPECT_EQ(TakeAll(channel), c.data) << c.name;
    EXPECT_TRUE(InputAtEnd(channel)) << c.name;
    EXPECT_EQ(TakeByte(channel), kNoByte) << c.name << ": the end is final";
    // Counted after the extra takes at the end, so a read repeated there would show.
    EXPECT_EQ(calls.Count(Call::kRead), c.reads) << c.name;
  }
}

TEST(ByteSourceTest, PutBackAcrossABlockBoundaryFetchesNothingTwice) {
  FakePlatform os;
  platform::CallRecorder calls(os);
  std::string content(511, 'a');
  content += "XY";
  os.AddFile("/bbs/data.txt", content);
  RunContext run(calls);
  FileChannel& channel = OpenForInput(run, "data.txt", 1);
  for (int i = 0; i < 511; ++i) TakeByte(channel);
  EXPECT_EQ(TakeByte(channel), 'X');  // the last byte of the first block
  // Steps the position from 512 back to 511; it must come before the next refill, which overwrites
  // the block.
  PutBack(channel);
  EXPECT_EQ(TakeByte(channel), 'X');
  EXPECT_EQ(TakeByte(channel), 'Y');  // the first byte of the second block
  PutBack(channel);
  EXPECT_FALSE(InputAtEnd(channel));
  EXPECT_EQ(TakeByte(channel), 'Y');
  EXPECT_TRUE(InputAtEnd(channel));
  // One read for 512 bytes, one for the lone Y, one that finds the end.
  EXPECT_EQ(calls.Count(Call::kRead), 3);
}

TEST(ByteSourceTest, CharacterDeviceReadsOneByteAtATimeAndEofIsOrdinary) {
  FakePlatform os;
  // The literal is split because \x1Ab would be read as a single hex escape.
  os.AddDevice(platform::HostDevice::kSerial1,
               "a\x1A"
               "b");
  RunContext run(os);
  FileChannel& channel = OpenForInput(run, "COM1:9600,N,8,1", 1);
  EXPECT_TRUE(channel.character_device);
  EXPECT_EQ(channel.buffer.size(), 1u);
  EXPECT_EQ(TakeAll(channel),
            "a\x1A"
            "b");
  EXPECT_EQ(os.RawHandleCount(), 1);
  CloseChannel(run, 1);
  EXPECT_EQ(os.RawHandleCount(), 0);
}

TEST(ByteSourceTest, RefusedReadsGiveTheirErrors) {
  struct Case {
    platform::Condition condition;
    bool device;
    int error;
  };
  // The condition alone does not settle the number: kIoError gives 75 on a file but 57 on a
  // device.
  for (const Case c : {Case{platform::Condition::kIoError, false, 75},
                       Case{platform::Condition::kLockConflict, false, 70},
                       Case{platform::Condition::kIoError, true, 57}}) {
    FakePlatform os;
    platform::FaultInjector faults(os);
    os.AddFile("/bbs/data.txt", "abc");
    os.AddDevice(platform::HostDevice::kSerial1, "abc");
    RunContext run(faults);
    FileChannel& channel = OpenForInput(run, c.device ? "COM1:" : "data.txt", 1);
    // Nothing has been taken yet, so the TakeByte below has to refill and meets the refusal.
    faults.FailNext(Call::kRead, c.condition);
    try {
      TakeByte(channel);
      ADD_FAILURE() << "no error";
    } catch (const RunTimeError& error) {
      EXPECT_EQ(error.number(), c.error);
    }
    EXPECT_NE(run.channels.Find(1), nullptr) << "the channel stays open after a failed read";
  }
}

}  // namespace
}  // namespace brindlex
