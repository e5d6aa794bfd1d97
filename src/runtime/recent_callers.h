// SPDX-License-Identifier: MIT
// RecentCallers: the most recent entry texts of the scan, oldest first. The
// scan fills it, the run keeps it, the report reads it.
#ifndef BRINDLEX_RUNTIME_RECENT_CALLERS_H_
#define BRINDLEX_RUNTIME_RECENT_CALLERS_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/copy_bytes.h"
#include "runtime/call_site.h"
#include "runtime/text_memory.h"

namespace brindlex {

inline constexpr int kMaxSlots = 20;

// The room AddCallerWritten gives the writer of an entry: at least this many
// bytes, or the entry's size when that is more. Only the first size bytes
// are the entry, so a writer may fill the rest with copies of fixed length.
inline constexpr std::size_t kEntryWriteRoom = 96;

class RecentCallers;
enum class EntryRoom { kCheck, kKnown };
template <EntryRoom kRoom = EntryRoom::kCheck, typename Write>
void AddCallerWritten(RecentCallers& callers, TextMemory& memory, std::size_t size,
                      const Write& write, CallSite site = CallSite());

// One kept entry text. Its bytes stand in the entry itself when they are
// few, as nearly all are, so that keeping an entry is one short copy.
class KeptEntry {
 public:
  std::string_view view() const { return {size_ <= kInline ? inline_ : spill_.data(), size_}; }
  std::size_t size() const { return size_; }
  std::string bytes() const { return std::string(view()); }

 private:
  friend class RecentCallers;
  template <EntryRoom kRoom, typename Write>
  friend void AddCallerWritten(RecentCallers& callers, TextMemory& memory, std::size_t size,
                               const Write& write, CallSite site);
  static constexpr std::size_t kInline = kEntryWriteRoom;

  // Makes the entry `size` bytes long and returns where they are to be
  // written.
  char* Resize(std::size_t size) {
    size_ = size;
    return size <= kInline ? inline_ : ResizeLong(size);
  }
  char* ResizeLong(std::size_t size);

  std::size_t size_ = 0;
  // Once the list is full, the place that follows this one round the ring.
  KeptEntry* after_ = nullptr;
  char inline_[kInline] = {};
  std::string spill_;
};

class RecentCallers {
 public:
  RecentCallers() = default;
  RecentCallers(const RecentCallers&) = delete;
  RecentCallers& operator=(const RecentCallers&) = delete;
  // The kept entries are given back to text memory.
  ~RecentCallers();

  // How many entries are kept; a negative value keeps none, as 0 does. Set
  // before the first entry is added.
  std::int16_t Capacity = 0;
  std::int16_t Count = 0;

  // Slot k, 1 to Count: slot 1 holds the oldest kept entry, slot Count the
  // newest. REQUIRES: 1 <= k <= Count.
  const KeptEntry& Slot(int k) const { return ring_[RingIndex(static_cast<std::size_t>(k - 1))]; }

 private:
  template <EntryRoom kRoom, typename Write>
  friend void AddCallerWritten(RecentCallers& callers, TextMemory& memory, std::size_t size,
                               const Write& write, CallSite site);

  // The slots in use go round the first RingSize() places of the ring: when
  // a full list drops its oldest entry nothing moves; the newest takes the
  // place that the oldest leaves.
  std::size_t RingSize() const {
    return Capacity >= 1 && Capacity < kMaxSlots ? static_cast<std::size_t>(Capacity) : kMaxSlots;
  }
  // The place of the entry n after the oldest. REQUIRES: n < RingSize().
  std::size_t RingIndex(std::size_t n) const {
    const std::size_t oldest =
        next_ == nullptr ? 0 : static_cast<std::size_t>(next_ - ring_.data());
    const std::size_t at = oldest + n;
    return at >= RingSize() ? at - RingSize() : at;
  }

  // Links the places in use round the ring, the oldest next.
  void CloseRing();

  // A place that no entry has taken keeps the size 0.
  std::array<KeptEntry, kMaxSlots> ring_;
  // Once the list is full, the place of its oldest entry, which the next
  // entry takes; null before.
  KeptEntry* next_ = nullptr;
  TextMemory* memory_ = nullptr;  // where the kept entries are held
};

// Appends the entry of `size` bytes that write(out) writes at `out` (with
// the room kEntryWriteRoom says); a full
// list drops its oldest entry first; a list of Capacity 0 or less discards
// it, unwritten. The entry is held in text memory from now on (14 "Out of
// string space" at the site when it does not fit, before anything is
// written; a full list takes the new entry before it gives the oldest back).
// The list has 20 slots whatever Capacity says: a larger value (which the
// configuration's limit never lets through) keeps 20. EntryRoom::kKnown is
// for a caller that has already checked that the entry fits (REQUIRES: size
// <= memory.Free()): its room is then not checked again. REQUIRES: the same
// text memory for every entry of the list.
template <EntryRoom kRoom, typename Write>
void AddCallerWritten(RecentCallers& callers, TextMemory& memory, std::size_t size,
                      const Write& write, CallSite site) {
  const auto take = [&] {
    if constexpr (kRoom == EntryRoom::kKnown) {
      memory.Take(size);
    } else {
      memory.Acquire(size, site);
    }
  };
  KeptEntry* slot = callers.next_;
  if (slot != nullptr) [[likely]] {
    const std::size_t dropped = slot->size();
    take();
    memory.Release(dropped);
    callers.next_ = slot->after_;
  } else if (callers.Count < callers.Capacity) {
    // Not full, so Count is below 20 too.
    take();
    slot = &callers.ring_[static_cast<std::size_t>(callers.Count)];
    ++callers.Count;
    callers.memory_ = &memory;
    if (static_cast<std::size_t>(callers.Count) == callers.RingSize()) callers.CloseRing();
  } else {
    if constexpr (kRoom == EntryRoom::kCheck) memory.Require(size, site);
    return;
  }
  // Written last: the bookkeeping above is not reloaded after the writes.
  write(slot->Resize(size));
}

}  // namespace brindlex

#endif  // BRINDLEX_RUNTIME_RECENT_CALLERS_H_
