// SPDX-License-Identifier: MIT
// Line ends found through the CR bits of each block: CRs on the edges of the
// 64-byte words, and blocks whose bytes past the data still hold the CRs of
// an earlier block.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "log/caller_log.h"
#include "model/read_line.h"
#include "runtime/byte_source.h"
#include "runtime/channels.h"
#include "runtime/recent_callers.h"
#include "testkit/fake/platform.h"

namespace brindlex {
namespace {

std::vector<std::string> ReadAllLines(std::string log) {
  platform::FakePlatform os;
  RunContext run(os);
  os.AddFile("/bbs/callers.log", std::move(log));
  return model::ReadLinesToEnd(run, OpenForInput(run, "callers.log", 1));
}

TEST(LineEndBitsTest, CrsAnywhereInTheBlock) {
  const std::string s = std::string(100, 'x') + "\r" + std::string(410, 'y') + "\r";
  struct Case {
    const char* what;
    std::string log;
    std::vector<std::string> lines;
  };
  const std::vector<Case> cases = {
      {"CRs at 63, 64 and 127",
       std::string(63, 'a') + "\r\r" + std::string(62, 'b') + "\r\n",
       {std::string(63, 'a'), "", std::string(62, 'b')}},
      {"CR LF across a word edge", std::string(63, 'a') + "\r\nb\r\n", {std::string(63, 'a'), "b"}},
      {"CR as the last byte of the block",
       std::string(511, 'a') + "\rb\r\n",
       {std::string(511, 'a'), "b"}},
      {"CR as the first byte of the next block",
       std::string(512, 'a') + "\r\nb",
       {std::string(512, 'a'), "b"}},
      {"a short block after a block with CRs",
       s + std::string(200, 'z'),
       {std::string(100, 'x'), std::string(410, 'y'), std::string(200, 'z')}},
      {"a short block with a CR behind the stale CRs",
       s + std::string(150, 'z') + "\r\n",
       {std::string(100, 'x'), std::string(410, 'y'), std::string(150, 'z')}},
      {"a CR after a 0x1A in a later block",
       std::string(511, 'a') + "\rab\x1A\rcd\r\n" + std::string(64, '\r'),
       {std::string(511, 'a'), "ab"}},
      {"a NUL in a block of CRs",
       std::string(300, 'a') + "\r" + std::string(211, 'b') + "\r" + "c" + std::string(1, '\0') +
           "d\r\ne\r",
       {std::string(300, 'a'), std::string(211, 'b'), "cd", "e"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReadAllLines(c.log), c.lines) << c.what;
  }
}

// A record read in place from a short last block must end where its own data
// end, not at a CR that an earlier, full block left further on.
TEST(LineEndBitsTest, ScanOfAShortBlockAfterAFullOne) {
  const std::string detail = "DIANE YOUNG called at 01:00 on 01/01/85  [14400 bps, node 2, ANSI]";
  const std::string log = std::string(300, 'x') + "\r" + std::string(210, 'y') + "\r" +
                          "CALLER #1\r\n" + detail + "\r\n" + "CALLER #2\r\n" + detail;
  platform::FakePlatform os;
  RunContext run(os);
  os.AddFile("/bbs/callers.log", log);
  FileChannel& channel = OpenForInput(run, "callers.log", 1);
  RecentCallers callers;
  callers.Capacity = 20;
  ScanCallerLog(run, channel, callers);
  ASSERT_EQ(callers.Count, 2);
  EXPECT_EQ(callers.Slot(1).bytes(), "DIANE YOUNG - at 01:00 on 01/01/85.");
  EXPECT_EQ(callers.Slot(2).bytes(), "DIANE YOUNG - at 01:00 on 01/01/85.");
}

}  // namespace
}  // namespace brindlex
