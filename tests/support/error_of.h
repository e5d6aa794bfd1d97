// SPDX-License-Identifier: MIT
// ErrorOf: the number of the run-time error that an action raises.
#ifndef BRINDLEX_TESTS_SUPPORT_ERROR_OF_H_
#define BRINDLEX_TESTS_SUPPORT_ERROR_OF_H_

#include <functional>

#include "runtime/run_time_error.h"

namespace brindlex::testing {

// The error number that `action` raises, or 0 when it raises none.
inline int ErrorOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const RunTimeError& error) {
    return error.number();
  }
  return 0;
}

}  // namespace brindlex::testing

#endif  // BRINDLEX_TESTS_SUPPORT_ERROR_OF_H_
