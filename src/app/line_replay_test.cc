// SPDX-License-Identifier: MIT
#include "app/line_replay.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "model/read_line.h"
#include "runtime/byte_source.h"
#include "runtime/channels.h"
#include "runtime/file_channel.h"
#include "runtime/run_context.h"
#include "support/scan_parts.h"
#include "testkit/fake/platform.h"

namespace brindlex {
namespace {

// The lines the scan's own reader returns for the bytes.
std::vector<std::string> ReadLines(const std::string& bytes) {
  platform::FakePlatform os;
  os.AddFile("/bbs/callers.log", bytes);
  RunContext run(os);
  return model::ReadLinesToEnd(run, OpenForInput(run, "callers.log", 1));
}

// Any mix of line ends, LF runs and NUL bytes, fed in pieces of any size,
// gives the lines of the scan's reader: their number, and the last line.
TEST(LineReplayTest, CountsTheLinesOfTheScansReader) {
  std::mt19937 random(12);
  const std::string alphabet("\r\n\0aC", 5);
  for (int round = 0; round < 3000; ++round) {
    std::string bytes;
    const int length = static_cast<int>(random() % 40);
    for (int i = 0; i < length; ++i) bytes += alphabet[random() % alphabet.size()];
    const std::vector<std::string> lines = ReadLines(bytes);

    LineReplay replay;
    for (std::size_t at = 0; at < bytes.size();) {
      const std::size_t piece = 1 + random() % 7;
      replay.Feed(std::string_view(bytes).substr(at, piece));
      at += piece;
    }
    replay.EndOfData();
    ASSERT_EQ(replay.lines(), lines.size()) << testing::PrintToString(bytes);
    if (!lines.empty()) {
      ASSERT_EQ(replay.last_line(), lines.back()) << testing::PrintToString(bytes);
      ASSERT_EQ(replay.last_line_length(), lines.back().size());
    }
    ASSERT_EQ(replay.line_of_last_byte(), std::max<std::size_t>(lines.size(), 1));
  }
}

TEST(LineReplayTest, PairsMarkerAndDetailLines) {
  LineReplay replay;
  replay.Feed("x\r\nCALLER #1\r\nCALLER #2\r\nCALLER #3\r\ny\rCALLER");
  EXPECT_EQ(replay.lines(), 5u);
  EXPECT_EQ(replay.records(), 2u) << "the second marker is the first one's detail line";
  EXPECT_TRUE(replay.in_line());
  EXPECT_EQ(replay.line_of_last_byte(), 6u);
  replay.Feed(" #4\r\n");
  EXPECT_TRUE(replay.awaiting_detail());
  EXPECT_EQ(replay.marker_line(), 6u);
  EXPECT_EQ(replay.line_of_last_byte(), 6u);
  replay.Feed("A called at\r\n");
  EXPECT_TRUE(replay.last_was_detail());
  EXPECT_EQ(replay.records(), 3u);
  EXPECT_FALSE(replay.lf_only());
}

// On a character device a 0x1A is data inside a line and first in a detail
// line, and ends the data where another line would start.
TEST(LineReplayTest, FollowsTheEndOfADevice) {
  const std::string bytes =
      "CALLER #1\r\n\x1A"
      "A called at\r\nx\x1Ay\r\n\x1A"
      "CALLER #2\r\n";
  LineReplay device(LogSource::kCharacterDevice);
  device.Feed(bytes);
  device.EndOfData();
  EXPECT_EQ(device.lines(), 3u);
  EXPECT_EQ(device.records(), 1u);
  EXPECT_EQ(device.last_line(), "x\x1Ay");
  EXPECT_FALSE(device.awaiting_detail());
  LineReplay file;
  file.Feed(bytes);
  file.EndOfData();
  EXPECT_EQ(file.lines(), 1u);
  EXPECT_TRUE(file.awaiting_detail());
}

TEST(LineReplayTest, TellsUnixLineEnds) {
  LineReplay replay;
  replay.Feed("CALLER #1\nA called at\n");
  replay.EndOfData();
  EXPECT_EQ(replay.lines(), 1u);
  EXPECT_TRUE(replay.lf_only());
}

// A detail line past 4 GiB keeps its length, on a 32-bit system too, where
// a count of the width of a pointer would start over. Feeding it takes long
// (most under an emulator), so the long test line_replay_past_4gib runs it.
TEST(LineReplayTest, ALinePast4GiBKeepsItsLength) {
  if (std::getenv("BRINDLEX_LONG_TESTS") == nullptr) {
    GTEST_SKIP() << "a long test: ctest -L long runs it (as line_replay_past_4gib)";
  }
  LineReplay replay;
  replay.Feed("CALLER #1\r\n");
  const std::string piece(std::size_t{1} << 20, 'x');
  const std::uint64_t pieces = (std::uint64_t{1} << 12) + 1;
  for (std::uint64_t i = 0; i < pieces; ++i) replay.Feed(piece);
  replay.Feed("\r\n");
  EXPECT_TRUE(replay.last_was_detail());
  EXPECT_EQ(replay.records(), 1u);
  EXPECT_EQ(replay.last_line_length(), pieces * piece.size());
}

// A watched channel tells, after every line the scan's reader takes, the
// lines taken so far: over block edges, through a 0x1A that ends the data,
// with the field reader's put-back, and afresh when the number is opened
// again.
TEST(LineWatchTest, TellsTheLinesTakenSoFar) {
  const std::vector<std::string> logs = {
      "",
      "a\r\nb\r\n",
      std::string(700, 'x') + "\r\n" + std::string(300, 'y') + "\r\n\r\nz",
      std::string(511, 'x') + "\r\n" + std::string(510, 'y') + "\r\nCALLER #1\r\nA called at\r\n",
      "one\r\ntwo\r\n\x1A" + std::string(600, 'x') + "\r\nthree\r\n",
  };
  for (const std::string& log : logs) {
    platform::FakePlatform os;
    os.AddFile("/bbs/callers.log", log);
    RunContext run(os);
    LineWatch watch;
    run.read_watch = &watch;
    FileChannel& channel = OpenForInput(run, "callers.log", 1);
    std::uint64_t read = 0;
    while (!InputAtEnd(channel)) {
      model::ReadLine(run, channel);
      ++read;
      // The last line may end with the data alone.
      LineReplay so_far = watch.LinesSoFar(channel);
      so_far.EndOfData();
      ASSERT_EQ(so_far.lines(), read) << testing::PrintToString(log);
    }
    EXPECT_EQ(watch.FirstBytes(channel), log.substr(0, LineWatch::kFirstBytes));

    // A byte taken and put back is not taken.
    CloseChannel(run, 1);
    FileChannel& again = OpenForInput(run, "callers.log", 1);
    EXPECT_EQ(watch.LinesSoFar(again).lines(), 0u);
    if (log.empty()) continue;
    TakeByte(again);
    PutBack(again);
    EXPECT_FALSE(watch.LinesSoFar(again).in_line()) << testing::PrintToString(log);
  }
}

}  // namespace
}  // namespace brindlex
