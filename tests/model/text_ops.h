// SPDX-License-Identifier: MIT
// The text operations of the caller log's rules as they are written, for the
// reference model of the entry derivation. The program works the derivation
// out on the pieces of the line (log/caller_entry.h) and keeps only TextFind
// (log/text_ops.h).
#ifndef BRINDLEX_TESTS_MODEL_TEXT_OPS_H_
#define BRINDLEX_TESTS_MODEL_TEXT_OPS_H_

#include <cstddef>
#include <string>
#include <string_view>

#include "log/text_ops.h"
#include "runtime/call_site.h"
#include "runtime/text_memory.h"

namespace brindlex::model {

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

// a followed by b. Raises 5 when the result would be longer than a text.
inline std::string TextJoin(std::string_view a, std::string_view b, CallSite site = CallSite()) {
  if (a.size() + b.size() > kMaxTextLength) RaiseIllegalFunctionCall(site);
  return std::string(a) + std::string(b);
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

}  // namespace brindlex::model

#endif  // BRINDLEX_TESTS_MODEL_TEXT_OPS_H_
