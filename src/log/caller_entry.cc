#include "log/caller_entry.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

#include "log/text_ops.h"
#include "runtime/run_time_error.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace brindlex {
namespace {

// The discarded tail of a detail line and the shown part of its time.
constexpr std::ptrdiff_t kTailLength = 27;
constexpr std::ptrdiff_t kTimeLength = 20;
constexpr std::string_view kSeparator = "called at";

// Copies n bytes: up to 32 with at most two loads and stores of fixed size
// that may overlap, instead of a call.
inline char* CopyBytes(char* out, const char* from, std::size_t n) {
  if (n > 32) {
    std::memcpy(out, from, n);
  } else if (n >= 16) {
    std::memcpy(out, from, 16);
    std::memcpy(out + n - 16, from + n - 16, 16);
  } else if (n >= 8) {
    std::memcpy(out, from, 8);
    std::memcpy(out + n - 8, from + n - 8, 8);
  } else if (n >= 4) {
    std::memcpy(out, from, 4);
    std::memcpy(out + n - 4, from + n - 4, 4);
  } else {
    for (std::size_t i = 0; i < n; ++i) out[i] = from[i];
  }
  return out + n;
}

// TextFind(s, kSeparator), for an s that the discarded tail follows in
// memory: 16 bytes are looked at for a 'c' at a time, and those of them that
// lie past s belong to the tail, since a look starts at least the length of
// the separator before the end of s.
std::size_t FindSeparator(std::string_view s) {
  static_assert(kTailLength + static_cast<std::ptrdiff_t>(kSeparator.size()) >= 16);
  if (s.size() < kSeparator.size()) return 0;
#if defined(__SSE2__)
  const std::size_t last = s.size() - kSeparator.size();  // the last place it may start
  const char* const data = s.data();
  const __m128i first = _mm_set1_epi8(kSeparator.front());
  std::uint64_t rest;
  static_assert(kSeparator.size() == 1 + sizeof rest);
  std::memcpy(&rest, kSeparator.data() + 1, sizeof rest);
  for (std::size_t base = 0; base <= last; base += 16) {
    auto candidates = static_cast<std::uint32_t>(_mm_movemask_epi8(
        _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(data + base)), first)));
    if (last - base < 15) candidates &= (std::uint32_t{2} << (last - base)) - 1;
    for (; candidates != 0; candidates &= candidates - 1) {
      const std::size_t at = base + static_cast<std::size_t>(std::countr_zero(candidates));
      std::uint64_t bytes;
      std::memcpy(&bytes, data + at + 1, sizeof bytes);
      if (bytes == rest) return at + 1;
    }
  }
  return 0;
#else
  return TextFind(s, kSeparator);
#endif
}

}  // namespace

// Each text of the derivation is held in text memory from the step that
// makes it to the step that last uses it: s, name and tail together, then t
// with name and tail, t and its right-trimmed form, that and the trimmed
// form, and the trimmed form with the entry. The texts are not copied to be
// held: their sizes are counted, the joins and trims are worked out on the
// pieces, and only the entry is built, in `entry`, whose storage is reused.
//
// Once s is found to hold the separator nothing else is taken or given back
// until the entry is built, and the checks of those holdings can only fail
// with 14; so one check of the largest is the same as one check of each.
void BuildCallerEntry(TextMemory& memory, std::string_view detail_line, std::string& entry,
                      CallSite site) {
  const std::string_view s =
      TextLeft(detail_line, static_cast<std::ptrdiff_t>(detail_line.size()) - kTailLength, site);
  memory.Require(s.size(), site);
  const std::size_t p = FindSeparator(s);
  const std::string_view name = TextLeft(s, static_cast<std::ptrdiff_t>(p) - 1, site);
  const std::string_view tail = TextRight(s, kTimeLength);

  // t: name, "- ", tail.
  const std::size_t t_size = name.size() + 2 + tail.size();
  // t without its spaces at the end: those of the tail, and when the tail is
  // only spaces, the space of "- " too; the '-' always stays.
  const std::string_view shown_tail = TextTrimRight(tail);
  const std::size_t right_size = name.size() + (shown_tail.empty() ? 1 : 2 + shown_tail.size());
  // Then without its spaces at the start: those of the name.
  const std::string_view shown_name = TextTrimLeft(name);
  const std::size_t trimmed_size = right_size - (name.size() - shown_name.size());
  // The entry: the trimmed t, then ".", made while the trimmed t is held.
  const std::size_t entry_size = trimmed_size + 1;

  // s with name and tail holds at least as much as s with name alone.
  memory.Require(
      std::max({s.size() + name.size() + tail.size(), name.size() + tail.size() + t_size,
                t_size + right_size, right_size + trimmed_size, trimmed_size + entry_size}),
      site);
  // t and the entry fit in text memory beside name and tail, so they are
  // never longer than a text.
  static_assert(TextMemory::kCapacity / 2 + 1 <= kMaxTextLength);

  entry.resize(entry_size);
  char* out = entry.data();
  out = CopyBytes(out, shown_name.data(), shown_name.size());
  *out++ = '-';
  if (!shown_tail.empty()) {
    *out++ = ' ';
    out = CopyBytes(out, shown_tail.data(), shown_tail.size());
  }
  *out = '.';
}

HeldText MakeCallerEntry(TextMemory& memory, std::string_view detail_line, CallSite site) {
  std::string entry;
  BuildCallerEntry(memory, detail_line, entry, site);
  return HeldText(memory, std::move(entry), site);
}

}  // namespace brindlex
