// SPDX-License-Identifier: MIT
#include "runtime/recent_callers.h"
#include "support/scan_parts.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

namespace brindlex {
namespace {

// Checks which entries the list keeps, in what order, and how many bytes they hold in text memory.
// The tests add texts through AddCaller and compare the slots, oldest first, with the last ones
// added. The text memory is declared before the list, because the list's destructor still uses it.
std::vector<std::string> Slots(const RecentCallers& callers) {
  std::vector<std::string> slots;
  for (int k = 1; k <= callers.Count; ++k) slots.push_back(callers.Slot(k).bytes());
  return slots;
}

TEST(RecentCallersTest, KeepsTheLastCapacityEntriesOldestFirst) {
  struct Case {
    std::int16_t capacity;
    int records;
    std::vector<std::string> expected;
  };
  // Capacity 21 still keeps only 20, so of 22 records r3 is the oldest left.
  const std::vector<Case> cases = {
      {3, 3, {"r1", "r2", "r3"}},
      {3, 4, {"r2", "r3", "r4"}},
      {3, 5, {"r3", "r4", "r5"}},
      {5, 2, {"r1", "r2"}},
      {1, 4, {"r4"}},
      {0, 4, {}},
      {-1, 4, {}},
      {-32768, 2, {}},
      {21, 22, {"r3",  "r4",  "r5",  "r6",  "r7",  "r8",  "r9",  "r10", "r11", "r12",
                "r13", "r14", "r15", "r16", "r17", "r18", "r19", "r20", "r21", "r22"}},
  };
  for (const Case& c : cases) {
    TextMemory memory;
    RecentCallers callers;
    callers.Capacity = c.capacity;
    for (int r = 1; r <= c.records; ++r) {
      std::string entry = "r" + std::to_string(r);
      AddCaller(callers, memory, entry);
    }
    EXPECT_EQ(Slots(callers), c.expected) << "capacity " << c.capacity << ", " << c.records;
  }
}

TEST(RecentCallersTest, TwentyOfTwentyFiveAndDroppedEntriesFreeTheirMemory) {
  TextMemory memory;
  {
    // The inner scope ends the list before the memory, so the last check sees what the destructor
    // gave back.
    RecentCallers callers;
    callers.Capacity = 20;
    for (int r = 1; r <= 25; ++r) {
      std::string entry = "r" + std::to_string(r);
      AddCaller(callers, memory, entry);
    }
    ASSERT_EQ(callers.Count, 20);
    EXPECT_EQ(callers.Slot(1).bytes(), "r6");
    EXPECT_EQ(callers.Slot(20).bytes(), "r25");
    std::size_t held = 0;
    for (int k = 1; k <= 20; ++k) held += callers.Slot(k).size();
    // r6 to r9 take 8 bytes and r10 to r25 take 48, 56 in all; the five dropped entries no longer
    // count.
    EXPECT_EQ(memory.InUse(), held);
  }
  EXPECT_EQ(memory.InUse(), 0u);
}

// A slot holds short entries in itself and long ones elsewhere: a slot that
// goes from one kind to the other keeps the newest bytes and counts them.
TEST(RecentCallersTest, SlotsReusedAcrossTheInlineLength) {
  // 96 bytes is the longest text held in the slot itself. With two slots used in turn, one
  // receives 95, 97, 1, 300 and 0 bytes, the other 96, 200, 96, 97 and 95, so both change kind in
  // both directions.
  const std::vector<std::size_t> sizes = {95, 96, 97, 200, 1, 96, 300, 97, 0, 95};
  TextMemory memory;
  RecentCallers callers;
  callers.Capacity = 2;
  std::vector<std::string> added;
  for (std::size_t i = 0; i < sizes.size(); ++i) {
    std::string entry(sizes[i], static_cast<char>('a' + i));
    // A different last byte exposes a copy that stops short. The entry of size 0 has no last byte
    // to set.
    if (!entry.empty()) entry.back() = '.';
    AddCaller(callers, memory, entry);
    added.push_back(entry);
    const std::size_t first = added.size() >= 2 ? added.size() - 2 : 0;
    const std::vector<std::string> expected(added.begin() + static_cast<std::ptrdiff_t>(first),
                                            added.end());
    EXPECT_EQ(Slots(callers), expected) << "after entry " << i;
    std::size_t held = 0;
    for (const std::string& kept : expected) held += kept.size();
    EXPECT_EQ(memory.InUse(), held) << "after entry " << i;
  }
}

}  // namespace
}  // namespace brindlex
