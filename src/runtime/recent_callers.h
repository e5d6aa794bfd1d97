// RecentCallers: the most recent entry texts of the scan, oldest first. The
// scan fills it, the run keeps it, the report reads it.
#ifndef BRINDLEX_RUNTIME_RECENT_CALLERS_H_
#define BRINDLEX_RUNTIME_RECENT_CALLERS_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "runtime/call_site.h"
#include "runtime/text_memory.h"

namespace brindlex {

inline constexpr int kMaxSlots = 20;

class RecentCallers {
 public:
  // How many entries are kept; a negative value keeps none, as 0 does. Set
  // before the first entry is added.
  std::int16_t Capacity = 0;
  std::int16_t Count = 0;

  // Slot k, 1 to Count: slot 1 holds the oldest kept entry, slot Count the
  // newest. REQUIRES: 1 <= k <= Count.
  const HeldText& Slot(int k) const { return ring_[RingIndex(static_cast<std::size_t>(k - 1))]; }

 private:
  friend void AddCaller(RecentCallers& callers, TextMemory& memory, std::string& entry,
                        CallSite site);

  // The slots in use go round the first RingSize() places of the ring: when
  // a full list drops its oldest entry nothing moves; the newest takes the
  // place, and the storage, that the oldest leaves.
  std::size_t RingSize() const {
    return Capacity >= 1 && Capacity < kMaxSlots ? static_cast<std::size_t>(Capacity) : kMaxSlots;
  }
  // The place of the entry n after the oldest. REQUIRES: n < RingSize().
  std::size_t RingIndex(std::size_t n) const {
    const std::size_t at = oldest_ + n;
    return at >= RingSize() ? at - RingSize() : at;
  }

  std::array<HeldText, kMaxSlots> ring_;
  std::size_t oldest_ = 0;
};

// Appends the entry text whose bytes are in `entry`; a full list drops its
// oldest entry first; a list of Capacity 0 or less discards it. The entry is
// held in text memory from now on (14 "Out of string space" at the site when
// it does not fit); `entry` gets back storage, its content unspecified, for
// the next entry to be built in. The list has 20 slots whatever Capacity
// says: a larger value (which the configuration's limit never lets through)
// keeps 20.
inline void AddCaller(RecentCallers& callers, TextMemory& memory, std::string& entry,
                      CallSite site = CallSite()) {
  if (callers.Count < callers.Capacity && callers.Count < kMaxSlots) {
    callers.ring_[callers.RingIndex(static_cast<std::size_t>(callers.Count))].Exchange(memory,
                                                                                       entry, site);
    ++callers.Count;
  } else if (callers.Capacity >= 1) {
    // Full: the new entry is taken before the oldest is given back.
    callers.ring_[callers.oldest_].Exchange(memory, entry, site);
    callers.oldest_ = callers.RingIndex(1 % callers.RingSize());
  } else {
    memory.Require(entry.size(), site);
  }
}

}  // namespace brindlex

#endif  // BRINDLEX_RUNTIME_RECENT_CALLERS_H_
