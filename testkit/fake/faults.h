// SPDX-License-Identifier: MIT
// FaultInjector: a Platform in front of another that forwards every call and
// makes chosen calls fail, for tests of how the program meets a refusal.
//
// A fault names the kind of call, optionally the host path it concerns (for
// Read, Write, Truncate, Close, HoldWriteLock, SetRawMode and ConfigureSerialLine: the path
// the handle was opened by), and optionally which one of the matching calls
// fails ("the 3rd Read of /bbs/callers.log"; for HostPath: the host path
// the lookup finds); calls are counted from the
// wrapper's making, every call counts, failed or not. A failing call that
// reports a Condition reports the fault's and is not forwarded, except that
// a Write first forwards the fault's `stored` bytes and a Close still closes;
// a bool call returns false, TerminalColumns 0, Environment nullopt, and a
// void call does nothing. BuildNumber, DevicePath and Conventions cannot fail.
#ifndef BRINDLEX_TESTKIT_FAKE_FAULTS_H_
#define BRINDLEX_TESTKIT_FAKE_FAULTS_H_

#include <array>
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "testkit/fake/calls.h"
#include "testkit/fake/intercept.h"

namespace brindlex::platform {

// Fault(Call::kRead, Condition::kIoError).Nth(3).OnPath("/bbs/callers.log").
struct Fault {
  Fault(Call failing, Condition reported) : call(failing), condition(reported) {}
  // Only the n-th matching call fails (by default every one does).
  Fault& Nth(int n) {
    nth = n;
    return *this;
  }
  // Only calls on this host path match (by default calls on any path or none).
  Fault& OnPath(std::string host_path) {
    path = std::move(host_path);
    return *this;
  }
  // A failing Write first stores this many bytes.
  Fault& Storing(std::size_t bytes) {
    stored = bytes;
    return *this;
  }

  Call call;
  Condition condition;
  int nth = 0;
  std::string path;
  std::size_t stored = 0;
};

class FaultInjector final : public CallInterceptor {
 public:
  explicit FaultInjector(Platform& inner) : CallInterceptor(inner) {}

  void Add(Fault fault) { faults_.push_back(std::move(fault)); }
  // The n-th call of this kind fails.
  void FailNth(Call call, int n, Condition condition, std::size_t stored = 0) {
    Add(Fault(call, condition).Nth(n).Storing(stored));
  }
  // The next call of this kind fails.
  void FailNext(Call call, Condition condition, std::size_t stored = 0) {
    FailNth(call, Count(call) + 1, condition, stored);
  }
  // Calls of this kind so far.
  int Count(Call call) const { return counts_[static_cast<std::size_t>(call)]; }

 private:
  // Counts the call; the refusal of the fault that makes it fail.
  std::optional<Refusal> Refuse(const RecordedCall& call) override;

  std::vector<Fault> faults_;
  std::array<int, kCallKinds> counts_{};
  std::map<std::pair<Call, std::string>, int> path_counts_;
};

}  // namespace brindlex::platform

#endif  // BRINDLEX_TESTKIT_FAKE_FAULTS_H_
