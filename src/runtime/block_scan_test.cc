// Every way of finding a block's line ends reads every log alike.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "app/recent_callers.h"
#include "log/caller_log.h"
#include "platform/fake_platform.h"
#include "runtime/byte_source.h"
#include "runtime/channels.h"

namespace brindlex {
namespace {

// What a scan of the log gives: the kept entries, or the error number.
std::string ScanResult(const std::string& log) {
  platform::FakePlatform os;
  os.AddFile("/bbs/callers.log", log);
  RunContext run(os);
  RecentCallers callers;
  callers.Capacity = 20;
  std::string result;
  try {
    ScanCallerLog(run, OpenForInput(run, "callers.log", 1), callers);
  } catch (const RunTimeError& error) {
    result = "error " + std::to_string(error.number()) + "; ";
  }
  for (int k = 1; k <= callers.Count; ++k) result += callers.Slot(k).bytes() + "|";
  return result;
}

// The lines ReadLine returns, one after another, then how the reading ended.
std::string LinesOf(const std::string& log) {
  platform::FakePlatform os;
  os.AddFile("/bbs/callers.log", log);
  RunContext run(os);
  FileChannel& channel = OpenForInput(run, "callers.log", 1);
  std::string lines;
  try {
    while (!InputAtEnd(channel)) lines += ReadLine(run, channel).bytes() + "|";
  } catch (const RunTimeError& error) {
    lines += "error " + std::to_string(error.number());
  }
  return lines;
}

// Logs that put CRs, LFs, NULs and 0x1A bytes at every place a block can
// have them: records, line ends on word and block edges, short last blocks.
std::vector<std::string> Logs() {
  std::vector<std::string> logs;
  std::mt19937 random(7);
  const std::string record =
      "CALLER #1\r\nJOHN DOE called at 10:15 on 09/16/91   2400 baud, node 1      \r\n";
  for (int n = 0; n < 300; ++n) {
    std::string log;
    const std::size_t size = random() % 1600;
    while (log.size() < size) {
      switch (random() % 8) {
        case 0: log += record; break;
        case 1: log += '\r'; break;
        case 2: log += '\n'; break;
        case 3: log += '\0'; break;
        case 4:
          if (random() % 10 == 0) log += '\x1A';
          break;
        default: log += static_cast<char>('A' + random() % 26); break;
      }
    }
    logs.push_back(log);
  }
  return logs;
}

TEST(BlockScanTest, EveryWayReadsEveryLogAlike) {
  const std::vector<std::string> logs = Logs();
  std::vector<std::string> scans;
  std::vector<std::string> lines;
  for (const std::string& log : logs) {
    scans.push_back(ScanResult(log));
    lines.push_back(LinesOf(log));
  }
  for (const BlockScan scan : {BlockScan::kSse2, BlockScan::kPortable}) {
    UseBlockScan(scan);
    for (std::size_t i = 0; i < logs.size(); ++i) {
      EXPECT_EQ(ScanResult(logs[i]), scans[i]) << "log " << i;
      EXPECT_EQ(LinesOf(logs[i]), lines[i]) << "log " << i;
    }
  }
  UseBlockScan(BlockScan::kFastest);
}

}  // namespace
}  // namespace brindlex
