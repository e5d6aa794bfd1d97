// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "model/read_line.h"
#include "runtime/byte_source.h"
#include "runtime/channels.h"
#include "support/error_of.h"
#include "support/scan_parts.h"
#include "testkit/fake/faults.h"
#include "testkit/fake/platform.h"

namespace brindlex {
namespace {

using platform::Condition;
using platform::FakePlatform;

using model::ReadLine;
using testing::ErrorOf;

// A caller log open for reading on channel 1 of a run on the fake platform.
class OpenLog {
 public:
  // The log must be in the fake file system before the open, so both steps stand in the body,
  // after the members are built.
  explicit OpenLog(std::string bytes) : run_(faults_) {
    os_.AddFile("/bbs/callers.log", std::move(bytes));
    channel_ = &OpenForInput(run_, "callers.log", 1);
  }
  FakePlatform& os() { return os_; }
  platform::FaultInjector& faults() { return faults_; }
  RunContext& run() { return run_; }
  FileChannel& channel() { return *channel_; }

  std::vector<std::string> ReadAllLines() { return model::ReadLinesToEnd(run_, *channel_); }

 private:
  // Declaration order matters: faults_ is built on os_ and run_ on faults_, and destruction runs
  // the other way, so each outlives what refers to it.
  FakePlatform os_;
  platform::FaultInjector faults_{os_};
  RunContext run_;
  // Points at the channel that OpenForInput returned by reference; this class does not delete it.
  FileChannel* channel_ = nullptr;
};

using Lines = std::vector<std::string>;

// Kept as a separate string because a hex escape swallows every hex digit after it: "\x1A" written
// straight before "abc" or "def" would be one oversized escape.
const std::string kEof = "\x1A";

// The size is passed because a string built from a bare pointer would stop at the first NUL, which
// is the very byte these cases need.
std::string Bytes(const char* text, std::size_t size) {
  return std::string(text, size);
}

TEST(ReadLineTest, LineEndsAndTheEndOfTheData) {
  // One byte short of a 512-byte block, so the byte that follows is the block's last and the next
  // one needs a refill. Dropping one more leaves 510, and then LF CR fills the block exactly.
  const std::string a511(511, 'a');
  struct Case {
    const char* what;
    std::string log;
    Lines lines;
  };
  // In "abc\n\r\rdef" the first CR follows an LF and stays in the line, while the second follows a
  // CR and ends it, giving "abc\n\r" and "def". A lone NUL gives one empty line, but an empty log
  // gives none.
  const std::vector<Case> cases = {
      {"CR LF", "abc\r\n", {"abc"}},
      {"CR CR LF", "abc\r\r\n", {"abc", ""}},
      {"LF inside", "abc\ndef\r\n", {"abc\ndef"}},
      {"CR after LF", "abc\n\rdef\r\n", {"abc\n\rdef"}},
      {"LF after CR LF", "abc\r\n\ndef\r\n", {"abc", "\ndef"}},
      {"CR after a run of LFs", "abc\n\n\rdef\r\n", {"abc\n\n\rdef"}},
      {"a further CR ends the line", "abc\n\r\rdef", {"abc\n\r", "def"}},
      {"LF CR twice", "abc\n\r\n\rdef\r\n", {"abc\n\r\n\rdef"}},
      {"CR alone", "abc\rdef\r", {"abc", "def"}},
      {"empty lines", "\r\n\r\r\n", {"", "", ""}},
      {"LF only", "abc\ndef\n", {"abc\ndef\n"}},
      {"no final line end", "abc\r\ndef", {"abc", "def"}},
      {"empty log", "", {}},
      {"0x1A first", kEof + "abc\r\n", {}},
      {"0x1A after the last line end", "abc\r\n" + kEof + "def\r\n", {"abc"}},
      {"0x1A inside a line", "ab" + kEof + "cd\r\n", {"ab"}},
      {"0x1A after a CR", "abc\r" + kEof + "\n", {"abc"}},
      {"NUL dropped", Bytes("a\0b\0\r\n", 6), {"ab"}},
      {"a line of NULs is an empty line", Bytes("\0\0\0\r\nabc", 8), {"", "abc"}},
      {"a lone NUL is a line", Bytes("\0", 1), {""}},
      {"NUL after CR stays for the next line", Bytes("abc\r\0\ndef", 9), {"abc", "\ndef"}},
      {"CR after LF NUL ends the line", Bytes("abc\n\0\rdef\r\n", 11), {"abc\n", "def"}},
      {"bytes of code page 437", "\xFE \xC4\xC4\r\n", {"\xFE \xC4\xC4"}},
      {"CR LF across a refill", a511 + "\r\nb", {a511, "b"}},
      {"CR across a refill", a511 + "\rb", {a511, "b"}},
      {"LF CR across a refill", a511 + "\n\rb\r\n", {a511 + "\n\rb"}},
      {"LF CR at the buffer end", a511.substr(1) + "\n\rb\r\n", {a511.substr(1) + "\n\rb"}},
      {"0x1A at a refill", std::string(512, 'a') + kEof + "zz\r\n", {std::string(512, 'a')}},
      {"NULs across a refill", std::string(600, '\0') + "ab\r\n", {"ab"}},
      {"a line of several thousand bytes",
       std::string(5000, 'x') + "\r\nend",
       {std::string(5000, 'x'), "end"}},
  };
  for (const Case& c : cases) {
    OpenLog log(c.log);
    EXPECT_EQ(log.ReadAllLines(), c.lines) << c.what;
    // Once the lines are used up, a further read must raise 62, and the end test after it must
    // still hold, even where bytes stand behind a 0x1A.
    EXPECT_EQ(ErrorOf([&] { ReadLine(log.run(), log.channel()); }), 62) << c.what;
    EXPECT_TRUE(InputAtEnd(log.channel())) << c.what;
  }
}

TEST(ReadLineTest, HoldsOnlyTheLineItReturns) {
  OpenLog log("JOHN DOE\r\n" + std::string(3000, 'x') + "\r\n");
  // Taken after the open, so the differences below count only the text of a line.
  const std::size_t buffers = log.run().memory.InUse();
  {
    const HeldText first = ReadLine(log.run(), log.channel());
    EXPECT_EQ(log.run().memory.InUse(), buffers + 8);
  }
  {
    // The count is 3000, not 3008 or 6000: the first line's 8 bytes went with its scope, and the
    // double room needed while building is not kept.
    const HeldText second = ReadLine(log.run(), log.channel());
    EXPECT_EQ(log.run().memory.InUse(), buffers + 3000);
  }
  EXPECT_EQ(log.run().memory.InUse(), buffers);
}

// While a line of L bytes is built, 2L bytes must be free beside everything
// else held; once read, it holds L.
TEST(ReadLineTest, LongestLineIsHalfOfTheFreePool) {
  for (const char* end : {"\r\n", ""}) {
    const std::size_t free_bytes = TextMemory::kCapacity - kDiskBufferSize;
    // With 2L bytes needed, this length just fits, and one byte more asks for two bytes too many.
    const std::size_t longest = free_bytes / 2;
    struct Case {
      std::size_t length;
      int error;
    };
    for (const Case& c : {Case{longest, 0}, Case{longest + 1, 14}, Case{32000, 14},
                          Case{kMaxTextLength + 1, 14}, Case{100000, 14}}) {
      // With a line end, a second line follows, so the read must stop at the CR LF; without one,
      // the data end closes the line.
      const std::string after = *end == '\0' ? "" : "next\r\n";
      OpenLog log(std::string(c.length, 'x') + end + after);
      // The lengths were worked out from this figure, so a different one would make the cases
      // meaningless.
      ASSERT_EQ(log.run().memory.Free(), free_bytes);
      std::size_t size = 0;
      EXPECT_EQ(ErrorOf([&] { size = ReadLine(log.run(), log.channel()).size(); }), c.error)
          << c.length << " bytes, end \"" << end << '"';
      if (c.error == 0) {
        EXPECT_EQ(size, c.length);
      }
      // Holds after success, as the returned text is a temporary that dies within the lambda, and
      // after error 14, when the partly built line must be given back.
      EXPECT_EQ(log.run().memory.Free(), free_bytes);
    }
  }
}

TEST(ReadLineTest, TooLongFailsBeforeReadingFurther) {
  // After 58 blocks, 29,696 bytes need 59,392 free, which still fits; after 59 the need is 60,416.
  OpenLog log(std::string(40000, 'x'));
  // 30,208 bytes (59 reads) are already too many; the 60th read is never made.
  log.faults().FailNth(platform::Call::kRead, log.faults().Count(platform::Call::kRead) + 60,
                       Condition::kIoError);
  // A refill made before the room check would meet the injected fault and give 75 instead of 14.
  EXPECT_EQ(ErrorOf([&] { ReadLine(log.run(), log.channel()); }), 14);
}

TEST(ReadLineTest, RefusedReadsOfTheLog) {
  struct Case {
    Condition condition;
    int error;
  };
  for (const Case& c : {Case{Condition::kLockConflict, 70}, Case{Condition::kIoError, 75}}) {
    OpenLog log(std::string(1000, 'x') + "\r\n");
    // Counted from the reads already made. The 1,002 bytes take two blocks, 512 and 490, and the
    // CR lies in the second, so the refusal comes in the middle of the line.
    log.faults().FailNth(platform::Call::kRead, log.faults().Count(platform::Call::kRead) + 2,
                         c.condition);
    EXPECT_EQ(ErrorOf([&] { ReadLine(log.run(), log.channel()); }), c.error)
        << platform::ConditionName(c.condition);
  }
}

}  // namespace
}  // namespace brindlex
