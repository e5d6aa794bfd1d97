// SPDX-License-Identifier: MIT
#include "runtime/channels.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/channel_writer.h"
#include "support/error_of.h"
#include "testkit/fake/faults.h"
#include "testkit/fake/platform.h"
#include "testkit/fake/record.h"

namespace brindlex {
namespace {

using platform::Call;
using platform::Condition;
using platform::FakePlatform;

using testing::ErrorOf;

// A board directory with a log, a directory and a locked file.
void MakeBoard(FakePlatform& os) {
  // The host name is in mixed case, so the lower-case and upper-case spellings in the cases open
  // it only if lookup ignores case.
  os.AddFile("/bbs/Callers.Log", "CALLER #1\r\n");
  os.AddDirectory("/bbs/logs");
  os.AddFile("/bbs/locked.log", "x");
  // A write lock makes an open for reading fail with 70, while the read lock below lets it pass.
  os.SetLock("/bbs/locked.log", FakePlatform::Lock::kWrite);
  os.AddFile("/bbs/readlock.log", "x");
  os.SetLock("/bbs/readlock.log", FakePlatform::Lock::kRead);
  // The null device is the one host device added here, so "nul" opens while "LPT1" and "COM1:" end
  // in 68.
  os.AddDevice(platform::HostDevice::kNull);
}

TEST(OpenForInputTest, EveryRefusalGivesItsError) {
  struct Case {
    const char* name;
    int channel;
    int error;
  };
  // An error of 0 means nothing was raised. The colon decides the path taken: "lpt1:" parses as a
  // device name and RouteOf refuses reading with 54 before the host is asked, whereas "LPT1"
  // resolves as a file name, passes CheckOpen as a reserved name and gets 68 when OpenFile tries
  // the missing device.
  const std::vector<Case> cases = {
      {"callers.log", 1, 0},
      {"CALLERS.LOG", 1, 0},
      {".\\callers.log", 1, 0},
      {"C:\\BBS\\Callers.log", 1, 0},
      {"readlock.log", 1, 0},  // a read lock of another process does not refuse reading
      {"", 1, 52},
      {"callers.log", 0, 52},
      {"callers.log", 256, 52},
      {"missing.log", 1, 53},
      {"nodir\\callers.log", 1, 76},
      {"logs", 1, 75},
      {"locked.log", 1, 70},
      {"*.log", 1, 64},
      {"call?rs.log", 1, 64},
      {"d:callers.log", 1, 68},
      {"SCRN:", 1, 54},
      {"cons:", 1, 54},
      {"lpt1:", 1, 54},
      {"LPT3:", 1, 54},
      {"PIPE:", 1, 68},
      {"COM1:", 1, 68},  // no serial port on this machine
      {"LPT1", 1, 68},   // the reserved name without a colon: its device is missing
      {"nul", 1, 0},
      {"nul.txt", 1, 0},
  };
  for (const Case& c : cases) {
    // Each case needs its own platform and run: a successful open keeps channel 1 in use, and the
    // next case would then get 55.
    FakePlatform os;
    MakeBoard(os);
    RunContext run(os);
    EXPECT_EQ(ErrorOf([&] { OpenForInput(run, c.name, c.channel); }), c.error)
        << '"' << c.name << "\" on channel " << c.channel;
    if (c.error != 0) {
      EXPECT_EQ(os.OpenHandleCount(), 0) << c.name;
    }
  }
}

TEST(OpenForInputTest, RefusalsThatOnlyTheFakeCanProduce) {
  struct Case {
    Condition condition;
    int error;
  };
  // The error depends on the refused call as well as the condition: kIoError gives 53 for an open
  // for reading, but 75 for a close.
  for (const Case c : {Case{Condition::kAccessDenied, 75}, Case{Condition::kTooManyFiles, 67},
                       Case{Condition::kLockConflict, 70}, Case{Condition::kPathNotFound, 76},
                       Case{Condition::kIoError, 53}}) {
    // The open itself fails, whatever the lookups before it.
    FakePlatform os;
    MakeBoard(os);
    platform::FaultInjector failing(os);
    RunContext failing_run(failing);
    // The fault is bound to the host spelling of the path, which is what LocateHostFile finds for
    // "callers.log".
    failing.Add(platform::Fault(Call::kOpenForReading, c.condition).OnPath("/bbs/Callers.Log"));
    EXPECT_EQ(ErrorOf([&] { OpenForInput(failing_run, "callers.log", 1); }), c.error)
        << platform::ConditionName(c.condition);
  }
}

TEST(OpenForInputTest, TooManyFilesAndNoRoomForTheBuffer) {
  FakePlatform os;
  MakeBoard(os);
  os.SetMaxOpenHandles(0);
  RunContext run(os);
  EXPECT_EQ(ErrorOf([&] { OpenForInput(run, "callers.log", 1); }), 67);

  FakePlatform full;
  MakeBoard(full);
  RunContext full_run(full);
  // This leaves 100 bytes, too few for a disk buffer of 512. The file is already open when
  // AcquireBuffer raises 7, so the handle count below shows that AddChannel closed it again.
  full_run.memory.Acquire(TextMemory::kCapacity - 100);
  EXPECT_EQ(ErrorOf([&] { OpenForInput(full_run, "callers.log", 1); }), 7);
  EXPECT_EQ(full.OpenHandleCount(), 0);
  EXPECT_EQ(full_run.channels.Find(1), nullptr);
}

TEST(OpenForInputTest, SameFileRules) {
  FakePlatform os;
  MakeBoard(os);
  os.AddLink("/bbs/other.log", "/bbs/Callers.Log");
  RunContext run(os);
  OpenForInput(run, "callers.log", 1);
  // The number is checked before the same-file rule, so this 55 comes from channel 1 being taken,
  // not from the file being open.
  EXPECT_EQ(ErrorOf([&] { OpenForInput(run, "callers.log", 1); }), 55) << "channel in use";
  EXPECT_EQ(ErrorOf([&] { OpenForInput(run, "callers.log", 2); }), 0) << "two readers";
  // A file open for writing cannot be read on another channel, by any name.
  auto writer = std::make_unique<FileChannel>();
  // The record is built by hand so that its path and its identity name different files: the path
  // is REPORT.TXT, the identity that of Callers.Log. One writer thus tests both ways of finding
  // the same file.
  writer->number = 3;
  writer->mode = ChannelMode::kOutput;
  writer->path = "C:\\BBS\\REPORT.TXT";
  os.AddFile("/bbs/report.txt", "");
  platform::FileIdentity id;
  // Identify follows the link, so the identity is that of the file it leads to.
  ASSERT_EQ(os.Identify("/bbs/other.log", &id), Condition::kOk);
  writer->identity = id;
  run.channels.Insert(std::move(writer));
  EXPECT_EQ(ErrorOf([&] { OpenForInput(run, "report.txt", 4); }), 55);
  EXPECT_EQ(ErrorOf([&] { OpenForInput(run, "CALLERS.LOG", 4); }), 55) << "same file by inode";
  // Remove drops the record directly, since CloseChannel would first try to complete the output of
  // this hand-made writer.
  run.channels.Remove(3);
  // KYBD: may be read, so the 55 can only come from channel 1, which is still open.
  EXPECT_EQ(ErrorOf([&] { OpenForInput(run, "KYBD:", 1); }), 55);
}

// The check-only path finds what the checks of an open find, and opens,
// creates and changes nothing, whatever it finds.
TEST(CheckOpenTest, ChecksWithoutOpening) {
  struct Case {
    const char* name;
    ChannelMode mode;
    int error;
  };
  const std::vector<Case> cases = {
      {"callers.log", ChannelMode::kInput, 0},
      {"new.txt", ChannelMode::kOutput, 0},
      {"missing.log", ChannelMode::kInput, 0},  // found only by the open
      {"", ChannelMode::kOutput, 52},
      {"a,b", ChannelMode::kOutput, 64},
      {"*.txt", ChannelMode::kOutput, 64},
      {"d:new.txt", ChannelMode::kOutput, 68},
      {"KYBD:", ChannelMode::kOutput, 54},
      {"LPT1:", ChannelMode::kInput, 54},
      {"PIPE:", ChannelMode::kOutput, 68},
      {"COM1:9600,X", ChannelMode::kOutput, 64},
      {"open.txt", ChannelMode::kOutput, 55},     // the channel is in use
      {"CALLERS.LOG", ChannelMode::kOutput, 55},  // the file is open on channel 3
  };
  for (const Case& c : cases) {
    FakePlatform os;
    MakeBoard(os);
    platform::CallRecorder calls(os);
    RunContext run(calls);
    // Channel 3 holds the file for reading. That blocks a writer but not another reader, so
    // "callers.log" passes for input and gives 55 for output.
    OpenForInput(run, "callers.log", 3);
    if (std::string_view(c.name) == "open.txt") OpenForInput(run, "callers.log", 2);
    // Counted after the opens above, whose own kOpenForReading calls would otherwise fail the loop
    // below.
    const std::size_t calls_before = calls.Calls().size();
    EXPECT_EQ(ErrorOf([&] {
                // Asking for creation makes the check stricter: "new.txt" must still not exist
                // afterwards.
                CheckOpen(run, c.name, OpenRequest{2, c.mode, true});
              }),
              c.error)
        << c.name;
    EXPECT_FALSE(os.Exists("/bbs/new.txt")) << c.name;
    for (std::size_t i = calls_before; i < calls.Calls().size(); ++i) {
      const platform::RecordedCall& call = calls.Calls()[i];
      EXPECT_TRUE(call.call != Call::kOpenForReading && call.call != Call::kOpenForWriting &&
                  call.call != Call::kOpenStandardStream && call.call != Call::kCreateFile)
          << c.name << ": " << platform::CallRecorder::Describe(call);
    }
  }
}

TEST(CloseChannelTest, ClosingIsIdempotentAndReleasesEverything) {
  FakePlatform os;
  MakeBoard(os);
  RunContext run(os);
  OpenForInput(run, "callers.log", 1);
  OpenForInput(run, "callers.log", 2);
  EXPECT_EQ(run.memory.InUse(), 2 * kDiskBufferSize);
  CloseChannel(run, 1);
  // A channel already closed and one never opened both return early, without an error.
  CloseChannel(run, 1);
  CloseChannel(run, 77);
  CloseAllChannels(run);
  EXPECT_EQ(os.OpenHandleCount(), 0);
  EXPECT_EQ(run.memory.InUse(), 0u);
  EXPECT_TRUE(run.channels.OpenNumbers().empty());
}

TEST(CloseChannelTest, ARefusedCloseStillReleasesTheChannel) {
  for (const auto& [condition, error] :
       {std::pair{Condition::kIoError, 75}, std::pair{Condition::kLockConflict, 70}}) {
    FakePlatform os;
    MakeBoard(os);
    platform::FaultInjector faults(os);
    RunContext run(faults);
    OpenForInput(run, "callers.log", 1);
    // Set after the open, so the fault meets the close made by CloseChannel.
    faults.FailNext(Call::kClose, condition);
    EXPECT_EQ(ErrorOf([&] { CloseChannel(run, 1); }), error);
    // CloseChannel keeps the refusal until the buffer is given back and the record removed, and
    // raises it last.
    EXPECT_EQ(run.channels.Find(1), nullptr);
    EXPECT_EQ(run.memory.InUse(), 0u);
  }
}

// A held channel takes what the file or device of its path would take: a
// disk file's whole blocks and, at the close, the rest, the first write or
// the close cutting what was held; a device's bytes at once, without 0x1A,
// and no cut.
// Its buffer is held in text memory while it is open.
TEST(OpenHeldOutputTest, KeepsWhatTheFileOrDeviceWouldTake) {
  struct Case {
    bool device;
    std::string text;
    std::string held_before_close;
    std::string held;
  };
  const std::string block(600, 'b');
  const std::vector<Case> cases = {
      {false, "", "old", ""},
      {false, "abc", "old", "abc"},
      {false, block, block.substr(0, 512), block},
      {true,
       "a\x1A"
       "b",
       "oldab", "oldab"},
  };
  for (const Case& c : cases) {
    FakePlatform fake;
    platform::CallRecorder os(fake);
    RunContext run(os);
    std::string held = "old";
    const std::size_t free = run.memory.Free();
    FileChannel& channel = OpenHeldOutput(run, {2, "C:\\REPORT.TXT", c.device, &held});
    EXPECT_EQ(run.memory.Free(), free - channel.buffer.size());
    PutText(run, channel, c.text);
    EXPECT_EQ(held, c.held_before_close) << c.text.size();
    CloseChannel(run, 2);
    EXPECT_EQ(held, c.held) << c.text.size();
    EXPECT_EQ(run.memory.Free(), free);
    EXPECT_TRUE(os.Calls().empty()) << "no platform call";
  }
}

}  // namespace
}  // namespace brindlex
