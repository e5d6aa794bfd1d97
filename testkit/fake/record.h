// SPDX-License-Identifier: MIT
// CallRecorder: a Platform in front of another that forwards every call and
// keeps a typed record of them, for tests that check what the program asked
// of the system: which files it read, created, wrote, cut and closed, in
// which order, and what each call reported.
#ifndef BRINDLEX_TESTKIT_FAKE_RECORD_H_
#define BRINDLEX_TESTKIT_FAKE_RECORD_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "testkit/fake/calls.h"
#include "testkit/fake/intercept.h"

namespace brindlex::platform {

class CallRecorder final : public CallInterceptor {
 public:
  explicit CallRecorder(Platform& inner) : CallInterceptor(inner) {}

  // Every call so far, in order.
  const std::vector<RecordedCall>& Calls() const { return calls_; }
  // The calls of one kind, in order; with a path, only those on it.
  std::vector<RecordedCall> CallsOf(Call call, std::string_view path = {}) const;
  int Count(Call call) const { return static_cast<int>(CallsOf(call).size()); }

  // The host paths of the files, one entry per successful call, in order.
  std::vector<std::string> FilesRead() const;  // opened for reading
  std::vector<std::string> FilesOpenedForWriting() const;
  std::vector<std::string> FilesCreated() const;
  std::vector<std::string> FilesWritten() const;  // one entry per Write that stored bytes
  std::vector<std::string> FilesCut() const;
  std::vector<std::string> FilesClosed() const;
  // The sizes given to Write, in order; with a path, only those of its file.
  std::vector<std::size_t> WriteSizes(std::string_view path = {}) const;

  // One line per call, for a test's failure message:
  // "Write /bbs/report.txt 512 -> kOk".
  static std::string Describe(const RecordedCall& call);
  std::string Describe() const;

 private:
  void Seen(const RecordedCall& call) override { calls_.push_back(call); }
  std::vector<std::string> Files(Call call) const;

  std::vector<RecordedCall> calls_;
};

}  // namespace brindlex::platform

#endif  // BRINDLEX_TESTKIT_FAKE_RECORD_H_
