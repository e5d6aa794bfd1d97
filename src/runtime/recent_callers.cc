#include "runtime/recent_callers.h"

namespace brindlex {

void KeptEntry::AssignLong(std::string_view bytes) {
  spill_.assign(bytes);
  size_ = bytes.size();
}

}  // namespace brindlex
