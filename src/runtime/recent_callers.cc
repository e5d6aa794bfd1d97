#include "runtime/recent_callers.h"

namespace brindlex {

char* KeptEntry::ResizeLong(std::size_t size) {
  spill_.resize(size);
  return spill_.data();
}

}  // namespace brindlex
