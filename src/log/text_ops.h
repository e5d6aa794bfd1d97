// SPDX-License-Identifier: MIT
// The text operations of the caller log that the program itself calls: texts
// are byte strings of code page 437 with positions counted from 1, compared
// byte for byte, never converted. The entry derivation works the others out
// on the pieces of its line (log/caller_entry.h).
#ifndef BRINDLEX_LOG_TEXT_OPS_H_
#define BRINDLEX_LOG_TEXT_OPS_H_

#include <cstddef>
#include <cstring>
#include <string_view>

#include "runtime/call_site.h"

namespace brindlex {

// Raises 5 "Illegal function call" at the site.
[[noreturn]] void RaiseIllegalFunctionCall(CallSite site);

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

}  // namespace brindlex

#endif  // BRINDLEX_LOG_TEXT_OPS_H_
