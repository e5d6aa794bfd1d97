// The text operations of the caller log: byte strings of code page 437 with
// positions counted from 1, compared byte for byte, never converted.
//
// Operations that take part of a text return a view into their argument; the
// caller decides what is held in text memory and for how long.
#ifndef BRINDLEX_LOG_TEXT_OPS_H_
#define BRINDLEX_LOG_TEXT_OPS_H_

#include <cstddef>
#include <string>
#include <string_view>

#include "runtime/call_site.h"

namespace brindlex {

// The first n bytes of t; the empty text for n = 0; all of t when n is at
// least its length. Raises 5 "Illegal function call" for n < 0.
std::string_view TextLeft(std::string_view t, std::ptrdiff_t n, const CallSite& site = CallSite());

// The last n bytes of t, with the same edges as TextLeft.
std::string_view TextRight(std::string_view t, std::ptrdiff_t n, const CallSite& site = CallSite());

// The position (from 1) of the first occurrence of p in t, or 0 when there is
// none; 0 for an empty t. Letter case counts. An empty p in a non-empty t is
// found at position 1.
std::size_t TextFind(std::string_view t, std::string_view p);

// a followed by b. Raises 5 when the result would be longer than a text
// (kMaxTextLength bytes).
std::string TextJoin(std::string_view a, std::string_view b, const CallSite& site = CallSite());

// Same length and same bytes; no folding of letter case, no trimming.
bool TextEquals(std::string_view a, std::string_view b);

// t without the space bytes (0x20) at its end, or at its start. Tabs and all
// other bytes stay; a text of spaces only gives the empty text.
std::string_view TextTrimRight(std::string_view t);
std::string_view TextTrimLeft(std::string_view t);

}  // namespace brindlex

#endif  // BRINDLEX_LOG_TEXT_OPS_H_
