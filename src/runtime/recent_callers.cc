#include "runtime/recent_callers.h"

namespace brindlex {

RecentCallers::~RecentCallers() {
  if (memory_ == nullptr) return;
  std::size_t held = 0;
  for (const KeptEntry& entry : ring_) held += entry.size();
  memory_->Release(held);
}

char* KeptEntry::ResizeLong(std::size_t size) {
  spill_.resize(size);
  return spill_.data();
}

}  // namespace brindlex
