// SPDX-License-Identifier: MIT
#include "runtime/recent_callers.h"

namespace brindlex {

// Holds the rarer steps of the list: giving back its bytes, linking the ring once full, and
// storing long entries.
RecentCallers::~RecentCallers() {
  // Still null when no entry was ever kept.
  if (memory_ == nullptr) return;
  std::size_t held = 0;
  for (const KeptEntry& entry : ring_) held += entry.size();
  memory_->Release(held);
}

void RecentCallers::CloseRing() {
  const std::size_t places = RingSize();
  for (std::size_t at = 0; at < places; ++at) {
    // Three places link as 0, 1, 2, 0.
    ring_[at].after_ = &ring_[at + 1 == places ? 0 : at + 1];
  }
  next_ = ring_.data();
}

char* KeptEntry::ResizeLong(std::size_t size) {
  spill_.resize(size);
  return spill_.data();
}

}  // namespace brindlex
