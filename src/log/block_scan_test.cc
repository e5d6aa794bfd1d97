// SPDX-License-Identifier: MIT
// Every block kernel marks every block alike, and every one reads every log
// alike, on any processor: each kernel this processor runs is tried.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "log/block_marks.h"
#include "log/caller_log.h"
#include "model/caller_log_model.h"
#include "model/read_line.h"
#include "platform/processor.h"
#include "runtime/byte_source.h"
#include "runtime/channels.h"
#include "runtime/recent_callers.h"
#include "support/scan_parts.h"
#include "testkit/fake/platform.h"

namespace brindlex {
namespace {

// The marks by their definition, byte by byte.
BlockMarks MarksOf(const std::string& block, bool* nul_or_eof) {
  BlockMarks marks;
  *nul_or_eof = false;
  for (std::size_t i = 0; i < block.size(); ++i) {
    const std::uint64_t bit = std::uint64_t{1} << (i % 64);
    if (block[i] == '\r') marks.cr[i / 64] |= bit;
    if (block[i] == 'C') marks.c[i / 64] |= bit;
    if (block[i] == '\0' || block[i] == '\x1A') *nul_or_eof = true;
  }
  return marks;
}

TEST(BlockKernelTest, EveryKernelMarksEveryBlockAlike) {
  std::mt19937 random(11);
  // With the bytes a vector kernel may mistake for them: the neighbours of
  // NUL and 0x1A, and those that differ from a CR or a "C" in one bit.
  const char alphabet[] = {'\r',   '\n',   'C',    '\0', '\x1A', 'x',    'C',    '\r',
                           '\x10', '\x1B', '\x1F', '\t', 'S',    '\x1D', '\x8D', '\xC3'};
  for (int round = 0; round < 2000; ++round) {
    const std::size_t n = round < 513 ? static_cast<std::size_t>(round) : random() % 513;
    std::string block(n, 'x');
    const unsigned spread = 1 + random() % 8;
    for (char& byte : block) {
      if (random() % spread == 0) byte = alphabet[random() % sizeof alphabet];
    }
    if (round % 3 == 0) {
      for (char& byte : block) {
        if (byte == '\0' || byte == '\x1A') byte = 'y';
      }
    }
    bool expected_alarm = false;
    const BlockMarks expected = MarksOf(block, &expected_alarm);
    // Bytes past n hold what an earlier block left: CRs, "C"s, NULs.
    std::vector<char> buffer(kDiskBufferSize, '\r');
    for (std::size_t i = n; i < buffer.size(); i += 3) buffer[i] = 'C';
    std::memcpy(buffer.data(), block.data(), n);
    for (const BlockKernel kernel : BlockKernelsOfThisProcessor()) {
      BlockMarks marks;
      marks.cr.fill(~std::uint64_t{0});
      marks.c.fill(~std::uint64_t{0});
      const bool alarm = kernel(buffer.data(), n, marks);
      EXPECT_EQ(marks.cr, expected.cr) << "round " << round;
      EXPECT_EQ(marks.c, expected.c) << "round " << round;
      if (expected_alarm) {
        EXPECT_TRUE(alarm) << "round " << round;
      }
    }
  }
}

// What a scan of the log gives: the kept entries, or the error number.
std::string ScanResult(const std::string& log, BlockKernel kernel) {
  platform::FakePlatform os;
  os.AddFile("/bbs/callers.log", log);
  RunContext run(os);
  RecentCallers callers;
  callers.Capacity = 20;
  std::string result;
  try {
    ScanCallerLog(run, OpenForInput(run, "callers.log", 1), callers, kernel);
  } catch (const RunTimeError& error) {
    result = "error " + std::to_string(error.number()) + "; ";
  }
  for (int k = 1; k <= callers.Count; ++k) result += callers.Slot(k).bytes() + "|";
  return result;
}

// The lines ReadLine returns, one after another, then how the reading ended.
std::string LinesOf(const std::string& log, BlockKernel kernel) {
  platform::FakePlatform os;
  os.AddFile("/bbs/callers.log", log);
  RunContext run(os);
  FileChannel& channel = OpenForInput(run, "callers.log", 1);
  std::string lines;
  try {
    while (!InputAtEnd(channel)) lines += model::ReadLine(run, channel, kernel).bytes() + "|";
  } catch (const RunTimeError& error) {
    lines += "error " + std::to_string(error.number());
  }
  return lines;
}

// Logs that put CRs, LFs, NULs and 0x1A bytes at every place a block can
// have them: records, line ends on word and block edges, short last blocks;
// and control bytes that a kernel may take for a NUL or a 0x1A.
std::vector<std::string> Logs() {
  std::vector<std::string> logs;
  std::mt19937 random(7);
  const std::string record =
      "CALLER #1\r\nJOHN DOE called at 10:15 on 09/16/91   2400 baud, node 1      \r\n";
  for (int n = 0; n < 300; ++n) {
    std::string log;
    const std::size_t size = random() % 1600;
    while (log.size() < size) {
      switch (random() % 9) {
        case 0: log += record; break;
        case 1: log += '\r'; break;
        case 2: log += '\n'; break;
        case 3: log += '\0'; break;
        case 4:
          if (random() % 10 == 0) log += '\x1A';
          break;
        case 5: log += "\x10\x1B\x1F"[random() % 3]; break;
        default: log += static_cast<char>('A' + random() % 26); break;
      }
    }
    logs.push_back(log);
  }
  return logs;
}

// Records where the marks of a block cannot settle everything: line ends,
// markers and detail lines across the edge of a block, and NUL, 0x1A, LF
// before CR at the places where a marker line could start.
TEST(BlockKernelTest, RecordsOnTheEdgesOfBlocks) {
  const std::string detail = "JOHN DOE called at 10:15 on 09/16/91 on node 1 at 2400 baud  ok";
  const std::string kept = "JOHN DOE - at 10:15 on 09/16/91.|";
  const std::string marker = "CALLER #1\r\n";
  const auto x = [](std::size_t n) { return std::string(n, 'x'); };
  struct Case {
    const char* what;
    std::string log;
    std::string result;
  };
  const std::vector<Case> cases = {
      {"CR LF split by the block edge", x(511) + "\r\n" + marker + detail, kept},
      {"CR last in the block, marker first in the next", x(511) + "\r" + marker + detail, kept},
      {"CR LF last in the block", x(510) + "\r\n" + marker + detail, kept},
      {"the marker line's CR last in the block", x(500) + "\r\nCALLER #1\r\n" + detail, kept},
      {"a marker split by the block edge", x(507) + "\r\n" + marker + detail, kept},
      {"a marker whose C is the block's last byte, after CR", x(510) + "\r" + marker + detail,
       kept},
      {"a marker whose C is the block's last byte, after CR LF", x(509) + "\r\n" + marker + detail,
       kept},
      {"a detail line split by the block edge", x(470) + "\r\n" + marker + detail + "\r\n", kept},
      {"a detail line whose CR is the next block's first byte",
       x(436) + "\r\n" + marker + detail + "\r\n", kept},
      {"a detail line whose CR is the last byte of the data",
       x(470) + "\r\n" + marker + detail + "\r", kept},
      {"a detail line with a NUL in the next block",
       x(470) + "\r\n" + marker + detail.substr(0, 60) + std::string(1, '\0') + detail.substr(60) +
           "\r\n",
       kept},
      {"a detail line with an LF last in the block and a CR first in the next",
       x(436) + "\r\n" + marker + detail.substr(0, 62) + "\n\r" + detail.substr(62) + "\r\n",
       "JOHN DOE -  10:15 on 09/16/91 o.|"},
      {"a line over three blocks, then a record", x(1500) + "\r\n" + marker + detail, kept},
      {"a detail line with LF CR inside the block",
       "abc\r\n" + marker + detail.substr(0, 62) + "\n\r" + detail.substr(62) + "\r\n",
       "JOHN DOE -  10:15 on 09/16/91 o.|"},
      {"a marker line ended by a lone CR", "CALLER #1\r" + detail + "\r\n" + x(8), kept},
      {"an empty detail line", "CALLER #1\r\r\n" + marker + detail + "\r\n", "error 5; "},
      {"NUL where a marker line starts", "abc\r\n" + std::string(1, '\0') + marker + detail, kept},
      {"NUL first in the block where a marker line starts",
       x(510) + "\r\n" + std::string(1, '\0') + marker + detail, kept},
      {"0x1A where a marker line would start", "abc\r\n\x1A" + marker + detail, ""},
      {"0x1A first in the block after a marker line", x(499) + "\r\n" + marker + "\x1A" + detail,
       "error 62; "},
      {"LF CR before a C", "abc\n\r" + marker + detail + "\r\n", ""},
      {"LF CR split by the block edge", x(511) + "\n\r" + marker + detail + "\r\n", ""},
      {"LF CR split by a later block edge", x(1023) + "\n\r" + marker + detail + "\r\n", ""},
      {"LF CR in a marker line makes it the last line", "CALLER #3\n\n\rSTART " + detail + "\n",
       "error 62; "},
  };
  for (const BlockKernel kernel : BlockKernelsOfThisProcessor()) {
    for (const Case& c : cases) {
      EXPECT_EQ(ScanResult(c.log, kernel), c.result) << c.what;
    }
  }
}

// Each kernel reads each log as the reference model does, so that a fault
// that all of them share shows as well as one of a single kernel.
TEST(BlockKernelTest, EveryKernelReadsEveryLogAsTheModelDoes) {
  for (const std::string& log : Logs()) {
    const model::ModelScan scan = model::ModelScanOf(log, LogSource::kFile, 20);
    std::string scanned =
        scan.error ? "error " + std::to_string(static_cast<int>(*scan.error)) + "; " : "";
    for (const std::string& entry : scan.kept) scanned += entry + "|";
    std::string lines;
    for (const std::string& line : model::ModelLines(log)) lines += line + "|";
    for (const BlockKernel kernel : BlockKernelsOfThisProcessor()) {
      EXPECT_EQ(ScanResult(log, kernel), scanned) << testing::PrintToString(log);
      EXPECT_EQ(LinesOf(log, kernel), lines) << testing::PrintToString(log);
    }
  }
}

// The tests above try the vector kernel of an ARM build only where it is
// chosen: on every 64-bit ARM processor, and on a 32-bit one that reports
// NEON, where the fastest kernel is it.
TEST(BlockKernelTest, TheNeonKernelRunsWhereTheProcessorHasNeon) {
#if defined(__aarch64__) || defined(__arm__)
  EXPECT_EQ(NeonBlockKernel() != nullptr, platform::ProcessorHasNeon());
  if (NeonBlockKernel() != nullptr) {
    EXPECT_EQ(FastestBlockKernel(), NeonBlockKernel());
  }
#if defined(__aarch64__)
  EXPECT_NE(NeonBlockKernel(), nullptr);
#endif
#else
  EXPECT_EQ(NeonBlockKernel(), nullptr);
  EXPECT_FALSE(platform::ProcessorHasNeon());
#endif
}

}  // namespace
}  // namespace brindlex
