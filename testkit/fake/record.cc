// SPDX-License-Identifier: MIT
#include "testkit/fake/record.h"

#include <utility>

namespace brindlex::platform {

// Answers questions about the recorded calls by scanning them from first to last, so results keep
// call order and a file used twice appears twice. The lists of files go by success, except the one
// for writes, which goes by bytes stored. The text form serves failure messages.
std::vector<RecordedCall> CallRecorder::CallsOf(Call call, std::string_view path) const {
  std::vector<RecordedCall> of;
  for (const RecordedCall& recorded : calls_) {
    // An empty path means no filter, so calls recorded without a path can be found only that way.
    if (recorded.call == call && (path.empty() || recorded.path == path)) of.push_back(recorded);
  }
  return of;
}

std::vector<std::string> CallRecorder::Files(Call call) const {
  std::vector<std::string> files;
  for (const RecordedCall& recorded : calls_) {
    if (recorded.call == call && recorded.result == Condition::kOk) files.push_back(recorded.path);
  }
  return files;
}

std::vector<std::string> CallRecorder::FilesRead() const {
  return Files(Call::kOpenForReading);
}

std::vector<std::string> CallRecorder::FilesOpenedForWriting() const {
  return Files(Call::kOpenForWriting);
}

std::vector<std::string> CallRecorder::FilesCreated() const {
  return Files(Call::kCreateFile);
}

std::vector<std::string> CallRecorder::FilesWritten() const {
  std::vector<std::string> files;
  for (const RecordedCall& recorded : calls_) {
    // Bytes stored decide, not the result: a write that fails after storing 2 of 3 bytes is
    // listed, and an empty write that succeeds is not.
    if (recorded.call == Call::kWrite && recorded.done > 0) files.push_back(recorded.path);
  }
  return files;
}

std::vector<std::string> CallRecorder::FilesCut() const {
  return Files(Call::kTruncate);
}

std::vector<std::string> CallRecorder::FilesClosed() const {
  return Files(Call::kClose);
}

std::vector<std::size_t> CallRecorder::WriteSizes(std::string_view path) const {
  std::vector<std::size_t> sizes;
  // These are the sizes asked for, so short and failed writes count in full.
  for (const RecordedCall& recorded : CallsOf(Call::kWrite, path)) sizes.push_back(recorded.size);
  return sizes;
}

std::string CallRecorder::Describe(const RecordedCall& call) {
  std::string line(CallName(call.call));
  if (!call.path.empty()) line += " " + call.path;
  if (call.call == Call::kRead || call.call == Call::kWrite) {
    // Size asked for, then bytes done in parentheses: a write of 3 bytes that stored 2 reads
    // "Write /bbs/a.txt 3 (2) -> kDiskFull".
    line += " " + std::to_string(call.size) + " (" + std::to_string(call.done) + ")";
  }
  line += " -> ";
  line += ConditionName(call.result);
  return line;
}

std::string CallRecorder::Describe() const {
  std::string lines;
  for (const RecordedCall& call : calls_) lines += Describe(call) + "\n";
  return lines;
}

}  // namespace brindlex::platform
