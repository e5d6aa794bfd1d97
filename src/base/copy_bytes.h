// SPDX-License-Identifier: MIT
// CopyBytes: a copy of a few bytes without a call.
#ifndef BRINDLEX_BASE_COPY_BYTES_H_
#define BRINDLEX_BASE_COPY_BYTES_H_

#include <cstddef>
#include <cstring>

namespace brindlex {

// Copies n bytes and returns the end of the copy: up to 64 with at most two
// loads and stores of fixed size that may overlap, more with memcpy.
inline char* CopyBytes(char* out, const char* from, std::size_t n) {
  if (n > 64) {
    std::memcpy(out, from, n);
  } else if (n >= 32) {
    std::memcpy(out, from, 32);
    std::memcpy(out + n - 32, from + n - 32, 32);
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

}  // namespace brindlex

#endif  // BRINDLEX_BASE_COPY_BYTES_H_
