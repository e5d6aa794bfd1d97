// SPDX-License-Identifier: MIT
// The fault injector's choice of calls and the call record's view of them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testkit/fake/faults.h"
#include "testkit/fake/platform.h"
#include "testkit/fake/record.h"

namespace brindlex::platform {
namespace {

// Checks fault injection and call recording on an in-memory machine, with no real files touched. A
// call enters at the recorder, passes to the injector, which may fail it, and otherwise reaches
// the machine, so the record also holds injected failures. The tests build a new rig for each
// scenario, because call counts, faults and file contents carry over within one. Conditions are
// mostly compared by name, so a mismatch prints readable text.
std::string Name(Condition condition) {
  return std::string(ConditionName(condition));
}

// A machine with two files, the injector in front of it and the record in
// front of that.
struct Rig {
  // The order of these members matters: each layer takes a reference to the one declared above it,
  // and members are constructed in declaration order.
  FakePlatform machine;
  FaultInjector faults{machine};
  CallRecorder calls{faults};

  Rig() {
    machine.AddFile("/bbs/a.txt", "aaaa");
    machine.AddFile("/bbs/b.txt", "bbbb");
  }
  // What a one-byte read of the file reports, the file opened afresh.
  Condition ReadOnce(const std::string& path) {
    OpenedFile file;
    // A failed open yields no handle, so this returns before the read and there is nothing to
    // close.
    if (const Condition opened = calls.OpenForReading(path, &file); opened != Condition::kOk) {
      return opened;
    }
    char byte = 0;
    const Condition read = calls.Read(file.handle, std::span<char>(&byte, 1)).condition;
    // Closes after a failed read too; otherwise the open handle count checked by the caller would
    // not return to 0. The result of the close is dropped, so only the open or the read decides
    // what is reported.
    calls.Close(file.handle);
    return read;
  }
};

TEST(FaultInjectorTest, ChoosesCallsByKindPathAndPlace) {
  struct Case {
    const char* what;
    Fault fault;
    std::vector<std::string> expected;  // four reads: a, b, a, b
  };
  // Nth counts only the calls that match the fault's kind and path. With reads in the order a, b,
  // a, b, the 2nd read of a is the 3rd read overall, so the third entry fails.
  const std::vector<Case> cases = {
      {"the 3rd read",
       Fault(Call::kRead, Condition::kIoError).Nth(3),
       {"kOk", "kOk", "kIoError", "kOk"}},
      {"every read of b",
       Fault(Call::kRead, Condition::kLockConflict).OnPath("/bbs/b.txt"),
       {"kOk", "kLockConflict", "kOk", "kLockConflict"}},
      {"the 2nd read of a",
       Fault(Call::kRead, Condition::kIoError).Nth(2).OnPath("/bbs/a.txt"),
       {"kOk", "kOk", "kIoError", "kOk"}},
      {"the 2nd open",
       Fault(Call::kOpenForReading, Condition::kTooManyFiles).Nth(2),
       {"kOk", "kTooManyFiles", "kOk", "kOk"}},
      {"another kind", Fault(Call::kWrite, Condition::kIoError), {"kOk", "kOk", "kOk", "kOk"}},
  };
  for (const Case& c : cases) {
    Rig rig;
    rig.faults.Add(c.fault);
    std::vector<std::string> got;
    for (const char* path : {"/bbs/a.txt", "/bbs/b.txt", "/bbs/a.txt", "/bbs/b.txt"}) {
      got.push_back(Name(rig.ReadOnce(path)));
    }
    EXPECT_EQ(got, c.expected) << c.what;
    EXPECT_EQ(rig.machine.OpenHandleCount(), 0) << c.what;
  }
}

TEST(FaultInjectorTest, AFailedWriteStoresItsBytesAndAFailedCloseStillCloses) {
  Rig rig;
  OpenedFile file;
  ASSERT_EQ(Name(rig.calls.OpenForWriting("/bbs/a.txt", &file)), "kOk");
  // The last argument is how many bytes the failing write still stores: of "xyz", "xy" reaches the
  // file.
  rig.faults.FailNext(Call::kWrite, Condition::kDiskFull, 2);
  // 99 is a count that no write here can yield, so the 2 expected below must come from the call.
  std::size_t stored = 99;
  EXPECT_EQ(Name(rig.calls.Write(file.handle, std::string_view("xyz"), &stored)), "kDiskFull");
  EXPECT_EQ(stored, 2u);
  EXPECT_EQ(Name(rig.calls.Write(file.handle, std::string_view("Z"), &stored)), "kOk");
  rig.faults.FailNext(Call::kClose, Condition::kIoError);
  EXPECT_EQ(Name(rig.calls.Close(file.handle)), "kIoError");
  EXPECT_EQ(rig.machine.OpenHandleCount(), 0);
  // The file began as "aaaa". The failed write left "xyaa" and moved the position to 2, so "Z"
  // replaced the third byte and the last "a" remains.
  EXPECT_EQ(rig.machine.FileContent("/bbs/a.txt"), "xyZa");
  // The failed write and the successful one both count.
  EXPECT_EQ(rig.faults.Count(Call::kWrite), 2);
}

TEST(CallRecorderTest, RecordsWhatEachFileWasAskedAndWhatCameBack) {
  Rig rig;
  rig.faults.Add(Fault(Call::kCreateFile, Condition::kDirectoryFull).OnPath("/bbs/full.txt"));
  OpenedFile file;
  ASSERT_EQ(Name(rig.calls.OpenForReading("/bbs/a.txt", &file)), "kOk");
  char buffer[3];
  rig.calls.Read(file.handle, buffer);
  rig.calls.Close(file.handle);
  rig.calls.CreateFile("/bbs/full.txt");
  ASSERT_EQ(Name(rig.calls.CreateFile("/bbs/new.txt")), "kOk");
  ASSERT_EQ(Name(rig.calls.OpenForWriting("/bbs/new.txt", &file)), "kOk");
  std::size_t stored = 0;
  rig.calls.Write(file.handle, std::string_view("12345"), &stored);
  rig.calls.Truncate(file.handle);
  // An empty write succeeds but stores nothing: it shows up as the 0 in WriteSizes and adds no
  // second entry to FilesWritten.
  rig.calls.Write(file.handle, std::string_view(""), &stored);
  rig.calls.Close(file.handle);

  using Paths = std::vector<std::string>;
  EXPECT_EQ(rig.calls.FilesRead(), Paths{"/bbs/a.txt"});
  // The refused creation of full.txt is missing here, yet CallsOf still returns it below with its
  // condition.
  EXPECT_EQ(rig.calls.FilesCreated(), Paths{"/bbs/new.txt"});
  EXPECT_EQ(rig.calls.FilesOpenedForWriting(), Paths{"/bbs/new.txt"});
  EXPECT_EQ(rig.calls.FilesWritten(), Paths{"/bbs/new.txt"});
  EXPECT_EQ(rig.calls.FilesCut(), Paths{"/bbs/new.txt"});
  EXPECT_EQ(rig.calls.FilesClosed(), (Paths{"/bbs/a.txt", "/bbs/new.txt"}));
  EXPECT_EQ(rig.calls.WriteSizes("/bbs/new.txt"), (std::vector<std::size_t>{5, 0}));
  const std::vector<RecordedCall> reads = rig.calls.CallsOf(Call::kRead);
  ASSERT_EQ(reads.size(), 1u);
  EXPECT_EQ(reads[0].path, "/bbs/a.txt");
  EXPECT_EQ(reads[0].size, 3u);
  EXPECT_EQ(reads[0].done, 3u);
  const std::vector<RecordedCall> creates = rig.calls.CallsOf(Call::kCreateFile, "/bbs/full.txt");
  ASSERT_EQ(creates.size(), 1u);
  EXPECT_EQ(creates[0].result, Condition::kDirectoryFull);
  EXPECT_EQ(CallRecorder::Describe(creates[0]), "CreateFile /bbs/full.txt -> kDirectoryFull");
}

}  // namespace
}  // namespace brindlex::platform
