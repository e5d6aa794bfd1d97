#include "app/recent_callers.h"

#include <utility>

namespace brindlex {

void AddCaller(RecentCallers& callers, HeldText entry) {
  if (callers.Capacity > callers.Count) {
    ++callers.Count;
    callers.slots[static_cast<std::size_t>(callers.Count - 1)] = std::move(entry);
    return;
  }
  if (callers.Capacity >= 1) {
    const auto capacity = static_cast<std::size_t>(callers.Capacity);
    for (std::size_t slot = 1; slot < capacity; ++slot) {
      callers.slots[slot - 1] = std::move(callers.slots[slot]);
    }
    callers.slots[capacity - 1] = std::move(entry);
  }
  // A Capacity of 0 or less keeps nothing: the entry is released here.
}

}  // namespace brindlex
