// SPDX-License-Identifier: MIT
#include "log/text_ops.h"

#include "runtime/run_time_error.h"

namespace brindlex {

// Hands the site to Raise, which must not return: the declaration is [[noreturn]].
void RaiseIllegalFunctionCall(CallSite site) {
  Raise(ErrorCode::kIllegalFunctionCall, site);
}

}  // namespace brindlex
