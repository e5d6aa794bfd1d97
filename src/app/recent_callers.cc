#include "app/recent_callers.h"

#include <algorithm>
#include <utility>

namespace brindlex {

namespace {

// The slot n places after `slot` in the ring. REQUIRES: slot < RingSize(),
// n <= RingSize().
std::size_t RingSlot(const RecentCallers& callers, std::size_t slot, std::size_t n) {
  const std::size_t at = slot + n;
  const std::size_t size = callers.RingSize();
  return at >= size ? at - size : at;
}

}  // namespace

// The list has 20 slots whatever Capacity says: a larger value (which the
// configuration's limit never lets through) keeps 20.
void AddCaller(RecentCallers& callers, HeldText&& entry) {
  const int capacity = std::min<int>(callers.Capacity, kMaxSlots);
  if (capacity > callers.Count) {
    callers.ring[RingSlot(callers, callers.oldest, static_cast<std::size_t>(callers.Count))] =
        std::move(entry);
    ++callers.Count;
    return;
  }
  if (capacity >= 1) {
    // The list is full: the oldest entry makes way for the newest, in its
    // slot, and the next oldest becomes slot 1.
    HeldText& leaving = callers.ring[callers.oldest];
    callers.spare = leaving.TakeBytes();
    leaving = std::move(entry);
    callers.oldest = RingSlot(callers, callers.oldest, 1);
    return;
  }
  // A Capacity of 0 or less keeps nothing.
  callers.spare = entry.TakeBytes();
}

void AddCallerBuilt(RecentCallers& callers, TextMemory& memory, std::string& entry) {
  const int capacity = std::min<int>(callers.Capacity, kMaxSlots);
  if (capacity > callers.Count) {
    callers.ring[RingSlot(callers, callers.oldest, static_cast<std::size_t>(callers.Count))]
        .Exchange(memory, entry);
    ++callers.Count;
    return;
  }
  if (capacity >= 1) {
    // The newest takes the very slot, and storage, that the oldest leaves;
    // the new entry is taken before the old one is given back.
    callers.ring[callers.oldest].Exchange(memory, entry);
    callers.oldest = RingSlot(callers, callers.oldest, 1);
    return;
  }
  // A Capacity of 0 or less keeps nothing: the entry is only measured.
  memory.Require(entry.size());
}

}  // namespace brindlex
