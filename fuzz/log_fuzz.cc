// SPDX-License-Identifier: MIT
// The caller log's bytes through ScanCallerLog (on a file with every block
// kernel this processor runs, and on a character device) and a ReadLine
// loop, and MakeCallerEntry on the bytes themselves, each checked against the
// reference model of the line and entry rules.
//
// The first byte, read as signed, gives the list's Capacity within what
// LoadSettings can deliver (-20 to 20; every negative value acts as 0); the
// rest is the log.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "log/block_marks.h"
#include "log/caller_entry.h"
#include "log/caller_log.h"
#include "log/line_rules.h"
#include "model/caller_log_model.h"
#include "model/read_line.h"
#include "runtime/byte_source.h"
#include "runtime/channels.h"
#include "runtime/recent_callers.h"
#include "runtime/run_context.h"
#include "runtime/run_time_error.h"
#include "support/scan_parts.h"
#include "testkit/fake/platform.h"

namespace brindlex {
namespace {

using model::ModelEntry;
using model::ModelLines;
using model::ModelScan;
using model::ModelScanOf;

// Inputs this small never run out of text memory.
constexpr std::size_t kSmallInput = 16384;
// A character device delivers one byte per read: larger inputs are not read
// from one.
constexpr std::size_t kDeviceInput = 4096;

std::size_t HeldBytes(const RecentCallers& callers) {
  std::size_t bytes = 0;
  for (int k = 1; k <= callers.Count; ++k) bytes += callers.Slot(k).size();
  return bytes;
}

void FuzzScan(std::string_view log, std::int16_t capacity, LogSource source, BlockKernel kernel) {
  platform::FakePlatform os;
  if (source == LogSource::kFile) {
    os.AddFile("/bbs/callers.log", std::string(log));
  } else {
    os.AddCharacterDevice("/bbs/callers.log", std::string(log));
  }
  RunContext run(os);
  RecentCallers callers;
  callers.Capacity = capacity;
  std::optional<ErrorCode> error;
  try {
    FileChannel& channel = OpenForInput(run, "callers.log", 1);
    ScanCallerLog(run, channel, callers, kernel);
    FUZZ_CHECK(run.channels.Find(1) == &channel);
  } catch (const RunTimeError& raised) {
    error = raised.code();
  }
  FUZZ_CHECK(callers.Count >= 0 && callers.Count <= kMaxSlots);
  FUZZ_CHECK(callers.Count <= (capacity > 0 ? capacity : 0));
  for (int k = 1; k <= callers.Count; ++k) {
    const std::string& entry = callers.Slot(k).bytes();
    FUZZ_CHECK(entry.size() >= 2 && entry.back() == '.');
  }
  FUZZ_CHECK(run.memory.InUse() == HeldBytes(callers) + fuzz::ChannelBufferBytes(run));
  if (log.size() < kSmallInput) FUZZ_CHECK(error != ErrorCode::kOutOfStringSpace);
  if (error != ErrorCode::kOutOfStringSpace) {
    const ModelScan model = ModelScanOf(log, source, capacity);
    FUZZ_CHECK(error == model.error);
    FUZZ_CHECK(static_cast<std::size_t>(callers.Count) == model.kept.size());
    for (int k = 1; k <= callers.Count; ++k) {
      FUZZ_CHECK(callers.Slot(k).bytes() == model.kept[static_cast<std::size_t>(k - 1)]);
    }
  }
  for (const int number : run.channels.OpenNumbers()) ReleaseChannel(run, number);
  FUZZ_CHECK(os.OpenHandleCount() == 0);
  if (source == LogSource::kFile)
    FUZZ_CHECK(os.FileContent("/bbs/callers.log") == std::string(log));
}

void FuzzReadLines(std::string_view log) {
  bool compare = true;
  platform::FakePlatform os;
  os.AddFile("/bbs/callers.log", std::string(log));
  RunContext run(os);
  std::vector<std::string> lines;
  try {
    FileChannel& channel = OpenForInput(run, "callers.log", 1);
    const std::size_t buffers = fuzz::ChannelBufferBytes(run);
    while (!InputAtEnd(channel)) {
      const HeldText line = model::ReadLine(run, channel);
      FUZZ_CHECK(run.memory.InUse() == buffers + line.size());
      lines.push_back(line.bytes());
    }
    bool past_end = false;
    try {
      model::ReadLine(run, channel);
    } catch (const RunTimeError& error) {
      past_end = error.code() == ErrorCode::kInputPastEndOfFile;
    }
    FUZZ_CHECK(past_end);
    FUZZ_CHECK(InputAtEnd(channel));
    FUZZ_CHECK(run.memory.InUse() == buffers);
  } catch (const RunTimeError& error) {
    FUZZ_CHECK(log.size() >= kSmallInput && error.code() == ErrorCode::kOutOfStringSpace);
    compare = false;
  }
  if (compare) FUZZ_CHECK(lines == ModelLines(log));
  for (const int number : run.channels.OpenNumbers()) ReleaseChannel(run, number);
  FUZZ_CHECK(os.OpenHandleCount() == 0);
  FUZZ_CHECK(run.memory.InUse() == 0);
}

void FuzzEntry(std::string_view detail) {
  TextMemory memory;
  const std::optional<std::string> model = ModelEntry(detail);
  try {
    const HeldText entry = MakeCallerEntry(memory, detail);
    FUZZ_CHECK(memory.InUse() == entry.size());
    FUZZ_CHECK(model && entry.bytes() == *model);
  } catch (const RunTimeError& error) {
    if (error.code() == ErrorCode::kOutOfStringSpace) {
      FUZZ_CHECK(detail.size() >= kSmallInput);
    } else {
      FUZZ_CHECK(error.code() == ErrorCode::kIllegalFunctionCall && !model);
    }
  }
  FUZZ_CHECK(memory.InUse() == 0);
}

}  // namespace
}  // namespace brindlex

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const auto capacity = static_cast<std::int16_t>(static_cast<std::int8_t>(data[0]) % 21);
  const std::string_view log = brindlex::fuzz::AsBytes(data + 1, size - 1);
  // Every kernel against the model, so that a fault all of them share shows.
  for (const brindlex::BlockKernel kernel : brindlex::BlockKernelsOfThisProcessor()) {
    brindlex::FuzzScan(log, capacity, brindlex::LogSource::kFile, kernel);
  }
  if (log.size() < brindlex::kDeviceInput) {
    brindlex::FuzzScan(log, capacity, brindlex::LogSource::kCharacterDevice,
                       brindlex::FastestBlockKernel());
  }
  brindlex::FuzzReadLines(log);
  brindlex::FuzzEntry(log);
  return 0;
}
