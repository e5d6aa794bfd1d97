// RecentCallers: the most recent entry texts of the scan, oldest first.
#ifndef BRINDLEX_APP_RECENT_CALLERS_H_
#define BRINDLEX_APP_RECENT_CALLERS_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "runtime/text_memory.h"

namespace brindlex {

inline constexpr int kMaxSlots = 20;

struct RecentCallers {
  // How many entries are kept; a negative value keeps none, as 0 does.
  std::int16_t Capacity = 0;
  std::int16_t Count = 0;

  // Slot k, 1 to Count: slot 1 holds the oldest kept entry, slot Count the
  // newest. REQUIRES: 1 <= k <= Count.
  const HeldText& Slot(int k) const {
    const std::size_t at = oldest + static_cast<std::size_t>(k - 1);
    const std::size_t size = RingSize();
    return ring[at >= size ? at - size : at];
  }

  // The slots in use go round the first RingSize() of the ring: dropping the
  // oldest entry of a full list moves nothing, the newest takes the slot
  // that the oldest leaves and `oldest` advances. Capacity is set before the
  // first entry is added.
  std::size_t RingSize() const {
    return Capacity >= 1 && Capacity < kMaxSlots ? static_cast<std::size_t>(Capacity) : kMaxSlots;
  }

  std::array<HeldText, kMaxSlots> ring;
  std::size_t oldest = 0;
  // The storage of the last entry dropped, no longer counted in text memory,
  // for the next entry to be built in.
  std::string spare;
};

// Appends the entry; a full list drops its oldest entry first; a list of
// Capacity 0 or less discards it. Never fails.
void AddCaller(RecentCallers& callers, HeldText&& entry);

// The same as AddCaller(callers, HeldText(memory, entry)), with the storage
// exchanged instead of moved: `entry` gets back storage to build the next
// entry in. Raises 14 when the entry does not fit in text memory.
void AddCallerBuilt(RecentCallers& callers, TextMemory& memory, std::string& entry);

// AddCallerBuilt, with the case of a full list, that of nearly every entry
// of a long scan, inline.
inline void AddCallerBuiltInline(RecentCallers& callers, TextMemory& memory, std::string& entry) {
  if (callers.Capacity >= 1 && callers.Count >= callers.Capacity) {
    // The list is full: the newest takes the oldest's slot and storage.
    callers.ring[callers.oldest].Exchange(memory, entry);
    const std::size_t next = callers.oldest + 1;
    callers.oldest = next == callers.RingSize() ? 0 : next;
    return;
  }
  AddCallerBuilt(callers, memory, entry);
}

}  // namespace brindlex

#endif  // BRINDLEX_APP_RECENT_CALLERS_H_
