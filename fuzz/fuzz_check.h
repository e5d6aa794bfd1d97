// SPDX-License-Identifier: MIT
// What the fuzz targets share: an invariant check that stops the fuzzer with
// the broken condition, and the text memory a run should hold.
#ifndef BRINDLEX_FUZZ_FUZZ_CHECK_H_
#define BRINDLEX_FUZZ_FUZZ_CHECK_H_

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "runtime/run_context.h"

// A broken invariant is a finding like a crash: libFuzzer saves the input.
#define FUZZ_CHECK(condition)                                                                \
  do {                                                                                       \
    if (!(condition)) {                                                                      \
      std::fprintf(stderr, "%s:%d: invariant broken: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                                          \
    }                                                                                        \
  } while (false)

namespace brindlex::fuzz {

// The bytes the open channels' buffers hold in text memory.
inline std::size_t ChannelBufferBytes(const RunContext& run) {
  std::size_t bytes = 0;
  for (const int number : run.channels.OpenNumbers()) {
    bytes += run.channels.Find(number)->buffer.size();
  }
  return bytes;
}

inline std::string_view AsBytes(const unsigned char* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

}  // namespace brindlex::fuzz

#endif  // BRINDLEX_FUZZ_FUZZ_CHECK_H_
