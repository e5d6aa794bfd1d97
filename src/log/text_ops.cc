#include "log/text_ops.h"

#include "runtime/run_time_error.h"

namespace brindlex {

void RaiseIllegalFunctionCall(CallSite site) {
  Raise(ErrorCode::kIllegalFunctionCall, site);
}

std::string TextJoin(std::string_view a, std::string_view b, CallSite site) {
  std::string joined;
  joined.reserve(TextJoinLength(a.size(), b.size(), site));
  joined.append(a);
  joined.append(b);
  return joined;
}

}  // namespace brindlex
