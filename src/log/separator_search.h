// SPDX-License-Identifier: MIT
// The search for "called at" in a detail line less its tail: a kernel per
// instruction set, in files of their own, beside the portable one; every
// one finds the same.
#ifndef BRINDLEX_LOG_SEPARATOR_SEARCH_H_
#define BRINDLEX_LOG_SEPARATOR_SEARCH_H_

#include <cstddef>
#include <string_view>
#include <vector>

namespace brindlex {

inline constexpr std::string_view kSeparator = "called at";

// TextFind(s, "called at") for the `size` bytes at s: the position (from 1)
// of the first occurrence, or 0. REQUIRES: 7 readable bytes follow s, and 16
// from s on (the tail of the detail line gives both), for a kernel that looks
// at 16 bytes at once.
using SeparatorSearch = std::size_t (*)(const char* s, std::size_t size);

// Each kernel of this build, or nullptr when this build has none of that
// kind. The portable kernel is always there.
SeparatorSearch PortableSeparatorSearch();
SeparatorSearch Sse2SeparatorSearch();

// The kernels of this build, the portable one first: for tests.
std::vector<SeparatorSearch> SeparatorSearchesOfThisBuild();

// The fastest kernel of this build (SSE2 is part of every x86-64 processor,
// so the choice is the build's).
std::size_t FindSeparator(const char* s, std::size_t size);

}  // namespace brindlex

#endif  // BRINDLEX_LOG_SEPARATOR_SEARCH_H_
