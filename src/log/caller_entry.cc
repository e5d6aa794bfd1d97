// SPDX-License-Identifier: MIT
#include "log/caller_entry.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

#include "log/separator_search.h"
#include "log/text_ops.h"
#include "runtime/run_time_error.h"

namespace brindlex {
namespace {

// The shown part of a detail line's time.
constexpr std::size_t kTimeLength = 20;

}  // namespace

// Each text of the derivation is held in text memory from the step that
// makes it to the step that last uses it: s, name and tail together, then t
// with name and tail, t and its right-trimmed form, that and the trimmed
// form, and the trimmed form with the entry. The texts are not copied to be
// held: their sizes are counted, the joins and trims are worked out on the
// pieces, and only the entry is written, by its taker.
//
// Once s is found to hold the separator nothing else is taken or given back
// until the entry is built, and the checks of those holdings can only fail
// with 14; so one check of the largest is the same as one check of each.
// The check counts `beside` bytes held beside the derivation's texts.
namespace {

// Every holding is at most twice s and 27 bytes: s with name and tail holds
// at most s, s less the separator, and 20; each of the others at most twice t
// and 1, t being at most s less the separator, "- " and 20. So a check of
// that bound that passes settles the exact one, which is made only when it
// fails.
constexpr std::size_t kLargestHoldingOverTwiceS = 2 * (2 + kTimeLength - kSeparator.size()) + 1;

// The check of the derivation's largest holding, for the separator at `p`
// (from 1) in s, of `s_size` bytes.
[[gnu::noinline, gnu::cold]] void RequireLargestHolding(TextMemory& memory, const char* s,
                                                        std::size_t s_size, std::size_t p,
                                                        std::size_t beside, CallSite site) {
  const std::size_t name_size = p - 1;
  const std::size_t tail_size = std::min(s_size, kTimeLength);
  const char* const tail = s + s_size - tail_size;
  // t: name, "- ", tail.
  const std::size_t t_size = name_size + 2 + tail_size;
  // t without its spaces at the end: those of the tail, and when the tail is
  // only spaces, the space of "- " too; the '-' always stays.
  std::size_t shown_tail = tail_size;
  while (shown_tail > 0 && tail[shown_tail - 1] == ' ') --shown_tail;
  const std::size_t right_size = name_size + (shown_tail == 0 ? 1 : 2 + shown_tail);
  // Then without its spaces at the start: those of the name.
  std::size_t lead = 0;
  while (lead < name_size && s[lead] == ' ') ++lead;
  const std::size_t trimmed_size = right_size - lead;
  // The entry: the trimmed t, then ".", made while the trimmed t is held.
  const std::size_t entry_size = trimmed_size + 1;
  // s with name and tail holds at least as much as s with name alone, and t
  // with its right-trimmed form as much as that with the trimmed form.
  memory.Require(beside + std::max({s_size + name_size + tail_size, name_size + tail_size + t_size,
                                    t_size + right_size, trimmed_size + entry_size}),
                 site);
}

CallerEntryLayout LayOut(TextMemory& memory, std::string_view detail_line, std::size_t beside,
                         CallSite site) {
  // s: the line without its tail (TextLeft with a negative count fails).
  if (detail_line.size() < kDetailTailLength) RaiseIllegalFunctionCall(site);
  const char* const s = detail_line.data();
  const std::size_t s_size = detail_line.size() - kDetailTailLength;
  // s itself, unless the line held beside it leaves room for it.
  if (beside < detail_line.size()) memory.Require(beside + s_size, site);
  // The tail follows s, so the search may look past its end, and 16 bytes
  // from s on.
  static_assert(kDetailTailLength >= 16);
  const std::size_t p = FindSeparator(s, s_size);
  if (p == 0) RaiseIllegalFunctionCall(site);
  const std::size_t name_size = p - 1;
  const std::size_t tail_size = std::min(s_size, kTimeLength);
  const char* const tail = s + s_size - tail_size;
  // The shown time: the tail without its spaces at the end (s, which holds
  // the separator, is not empty, nor is its tail).
  std::size_t shown_tail = tail_size;
  if (tail[tail_size - 1] == ' ') [[unlikely]] {
    while (shown_tail > 0 && tail[shown_tail - 1] == ' ') --shown_tail;
  }
  // The name without its spaces at the start (s begins with the separator
  // when the name is empty).
  std::size_t lead = 0;
  if (s[0] == ' ') [[unlikely]] {
    while (lead < name_size && s[lead] == ' ') ++lead;
  }
  // name, "-", then " " and the shown time unless that is empty, then ".".
  const std::size_t entry_size = name_size - lead + (shown_tail == 0 ? 2 : 3 + shown_tail);

  if (beside + 2 * s_size + kLargestHoldingOverTwiceS > memory.Free()) [[unlikely]] {
    RequireLargestHolding(memory, s, s_size, p, beside, site);
  }
  // t and the entry fit in text memory beside name and tail, so they are
  // never longer than a text.
  static_assert(TextMemory::kCapacity / 2 + 1 <= kMaxTextLength);

  return {{s + lead, name_size - lead}, tail, entry_size};
}
}  // namespace

CallerEntryLayout LayOutCallerEntry(TextMemory& memory, std::string_view detail_line,
                                    std::size_t held, CallSite site) {
  return LayOut(memory, detail_line, held, site);
}

}  // namespace brindlex
