// SPDX-License-Identifier: MIT
#include "testkit/fake/faults.h"

namespace brindlex::platform {

// Counts the call by kind and, if it has a path, by kind and path, before looking at any fault.
// The first matching fault in the order of adding decides.
std::optional<Refusal> FaultInjector::Refuse(const RecordedCall& call) {
  const int count = ++counts_[static_cast<std::size_t>(call.call)];
  const int on_path = call.path.empty() ? 0 : ++path_counts_[{call.call, call.path}];
  for (const Fault& fault : faults_) {
    if (fault.call != call.call) continue;
    if (!fault.path.empty() && fault.path != call.path) continue;
    // With a path, Nth(3) means the third call on that path.
    const int nth = fault.path.empty() ? count : on_path;
    if (fault.nth == 0 || fault.nth == nth) return Refusal{fault.condition, fault.stored};
  }
  return std::nullopt;
}

}  // namespace brindlex::platform
