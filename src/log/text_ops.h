// The text operations of the caller log: byte strings of code page 437 with
// positions counted from 1, compared byte for byte, never converted.
//
// Operations that take part of a text return a view into their argument; the
// caller decides what is held in text memory and for how long.
#ifndef BRINDLEX_LOG_TEXT_OPS_H_
#define BRINDLEX_LOG_TEXT_OPS_H_

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

#include "runtime/call_site.h"
#include "runtime/text_memory.h"

namespace brindlex {

// Raises 5 "Illegal function call" at the site.
[[noreturn]] void RaiseIllegalFunctionCall(CallSite site);

// The first n bytes of t; the empty text for n = 0; all of t when n is at
// least its length. Raises 5 "Illegal function call" for n < 0.
inline std::string_view TextLeft(std::string_view t, std::ptrdiff_t n, CallSite site = CallSite()) {
  if (n < 0) RaiseIllegalFunctionCall(site);
  return t.substr(0, static_cast<std::size_t>(n));
}

// The last n bytes of t, with the same edges as TextLeft.
inline std::string_view TextRight(std::string_view t, std::ptrdiff_t n,
                                  CallSite site = CallSite()) {
  if (n < 0) RaiseIllegalFunctionCall(site);
  const auto count = static_cast<std::size_t>(n);
  return count >= t.size() ? t : t.substr(t.size() - count);
}

// The position (from 1) of the first occurrence of p in t, or 0 when there is
// none; 0 for an empty t. Letter case counts. An empty p in a non-empty t is
// found at position 1.
inline std::size_t TextFind(std::string_view t, std::string_view p) {
  if (t.empty()) return 0;
  if (p.empty()) return 1;
  // The first byte is looked for with memchr, the rest compared where it is.
  const char* const begin = t.data();
  const char* const last = begin + t.size();
  for (const char* at = begin; static_cast<std::size_t>(last - at) >= p.size(); ++at) {
    at = static_cast<const char*>(
        std::memchr(at, p.front(), static_cast<std::size_t>(last - at) - p.size() + 1));
    if (at == nullptr) return 0;
    if (std::memcmp(at + 1, p.data() + 1, p.size() - 1) == 0) {
      return static_cast<std::size_t>(at - begin) + 1;
    }
  }
  return 0;
}

// a followed by b. Raises 5 when the result would be longer than a text
// (kMaxTextLength bytes).
std::string TextJoin(std::string_view a, std::string_view b, CallSite site = CallSite());

// The length of the join of texts of these lengths, for a join that is built
// in place instead. Raises 5 where TextJoin would.
inline std::size_t TextJoinLength(std::size_t a, std::size_t b, CallSite site = CallSite()) {
  if (a + b > kMaxTextLength) RaiseIllegalFunctionCall(site);
  return a + b;
}

// Same length and same bytes; no folding of letter case, no trimming.
inline bool TextEquals(std::string_view a, std::string_view b) {
  return a == b;
}

// t without the space bytes (0x20) at its end, or at its start. Tabs and all
// other bytes stay; a text of spaces only gives the empty text.
inline std::string_view TextTrimRight(std::string_view t) {
  std::size_t end = t.size();
  while (end > 0 && t[end - 1] == ' ') --end;
  return t.substr(0, end);
}
inline std::string_view TextTrimLeft(std::string_view t) {
  std::size_t start = 0;
  while (start < t.size() && t[start] == ' ') ++start;
  return t.substr(start);
}

}  // namespace brindlex

#endif  // BRINDLEX_LOG_TEXT_OPS_H_
