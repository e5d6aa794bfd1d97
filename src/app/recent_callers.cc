#include "app/recent_callers.h"

#include <algorithm>
#include <utility>

namespace brindlex {

namespace {

// (slot + n) within the ring. REQUIRES: slot < kMaxSlots, n <= kMaxSlots.
std::size_t RingSlot(std::size_t slot, std::size_t n) {
  const std::size_t at = slot + n;
  return at >= kMaxSlots ? at - kMaxSlots : at;
}

}  // namespace

void AddCaller(RecentCallers& callers, HeldText&& entry) {
  // The list has 20 slots whatever Capacity says: a larger value (which the
  // configuration's limit never lets through) keeps 20.
  const int capacity = std::min<int>(callers.Capacity, kMaxSlots);
  if (capacity > callers.Count) {
    callers.ring[RingSlot(callers.oldest, static_cast<std::size_t>(callers.Count))] =
        std::move(entry);
    ++callers.Count;
    return;
  }
  if (capacity >= 1) {
    // The list is full: the oldest entry makes way for the newest, and the
    // next oldest becomes slot 1. With all 20 slots in use the newest takes
    // the very slot that the oldest leaves.
    HeldText& leaving = callers.ring[callers.oldest];
    callers.spare = leaving.TakeBytes();
    HeldText& newest =
        capacity == kMaxSlots
            ? leaving
            : callers.ring[RingSlot(callers.oldest, static_cast<std::size_t>(capacity))];
    newest = std::move(entry);
    callers.oldest = RingSlot(callers.oldest, 1);
    return;
  }
  // A Capacity of 0 or less keeps nothing.
  callers.spare = entry.TakeBytes();
}

void AddCallerBuilt(RecentCallers& callers, TextMemory& memory, std::string& entry) {
  const int capacity = std::min<int>(callers.Capacity, kMaxSlots);
  if (capacity > callers.Count) {
    callers.ring[RingSlot(callers.oldest, static_cast<std::size_t>(callers.Count))].Exchange(memory,
                                                                                             entry);
    ++callers.Count;
    return;
  }
  if (capacity >= 1) {
    HeldText& leaving = callers.ring[callers.oldest];
    if (capacity == kMaxSlots) {
      // The newest takes the very slot, and storage, that the oldest leaves.
      leaving.Exchange(memory, entry);
    } else {
      callers.ring[RingSlot(callers.oldest, static_cast<std::size_t>(capacity))].Exchange(memory,
                                                                                          entry);
      entry = leaving.TakeBytes();
    }
    callers.oldest = RingSlot(callers.oldest, 1);
    return;
  }
  // A Capacity of 0 or less keeps nothing: the entry is only measured.
  memory.Require(entry.size());
}

}  // namespace brindlex
