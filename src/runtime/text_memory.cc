// SPDX-License-Identifier: MIT
#include "runtime/text_memory.h"

#include "runtime/run_time_error.h"

namespace brindlex {

// Channel buffers draw on the same free count as texts; a refused request raises 7 and takes
// nothing.
void TextMemory::AcquireBuffer(std::size_t bytes, CallSite site) {
  if (bytes > Free()) Raise(ErrorCode::kOutOfMemory, site);
  free_ -= bytes;
}

void TextMemory::RaiseOutOfStringSpace(CallSite site) {
  Raise(ErrorCode::kOutOfStringSpace, site);
}

}  // namespace brindlex
