#include "app/recent_callers.h"

#include <utility>

namespace brindlex {

void AddCaller(RecentCallers& callers, HeldText entry) {
  if (callers.Capacity > callers.Count) {
    const auto slot = (callers.oldest + static_cast<std::size_t>(callers.Count)) % kMaxSlots;
    callers.ring[slot] = std::move(entry);
    ++callers.Count;
    return;
  }
  if (callers.Capacity >= 1) {
    // The list is full: the oldest entry makes way for the newest, and the
    // next oldest becomes slot 1.
    const auto newest = (callers.oldest + static_cast<std::size_t>(callers.Capacity)) % kMaxSlots;
    callers.ring[callers.oldest] = HeldText();
    callers.ring[newest] = std::move(entry);
    callers.oldest = (callers.oldest + 1) % kMaxSlots;
  }
  // A Capacity of 0 or less keeps nothing: the entry is released here.
}

}  // namespace brindlex
