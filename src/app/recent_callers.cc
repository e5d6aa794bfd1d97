#include "app/recent_callers.h"

#include <algorithm>
#include <utility>

namespace brindlex {

void AddCaller(RecentCallers& callers, HeldText&& entry) {
  // The list has 20 slots whatever Capacity says: a larger value (which the
  // configuration's limit never lets through) keeps 20.
  const int capacity = std::min<int>(callers.Capacity, kMaxSlots);
  if (capacity > callers.Count) {
    const auto slot = (callers.oldest + static_cast<std::size_t>(callers.Count)) % kMaxSlots;
    callers.ring[slot] = std::move(entry);
    ++callers.Count;
    return;
  }
  if (capacity >= 1) {
    // The list is full: the oldest entry makes way for the newest, and the
    // next oldest becomes slot 1.
    const auto newest = (callers.oldest + static_cast<std::size_t>(capacity)) % kMaxSlots;
    callers.spare = std::move(callers.ring[callers.oldest]).TakeBytes();
    callers.ring[newest] = std::move(entry);
    callers.oldest = (callers.oldest + 1) % kMaxSlots;
    return;
  }
  // A Capacity of 0 or less keeps nothing.
  callers.spare = std::move(entry).TakeBytes();
}

}  // namespace brindlex
