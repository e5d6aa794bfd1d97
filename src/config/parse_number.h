// SPDX-License-Identifier: MIT
// ParseNumber: a field's bytes read as a number and rounded to 16 bits.
#ifndef BRINDLEX_CONFIG_PARSE_NUMBER_H_
#define BRINDLEX_CONFIG_PARSE_NUMBER_H_

#include <cstdint>
#include <string_view>

#include "runtime/call_site.h"

namespace brindlex {

// Raises 6 "Overflow" outside -32768 to 32767 and 13 "Type mismatch" for a
// type mark whose condition the number does not meet, at the site.
std::int16_t ParseNumber(std::string_view text, CallSite site = CallSite());

}  // namespace brindlex

#endif  // BRINDLEX_CONFIG_PARSE_NUMBER_H_
