// SPDX-License-Identifier: MIT
// RetryInterrupted: a POSIX call repeated for as long as a signal interrupts it.
#ifndef BRINDLEX_PLATFORM_POSIX_RETRY_H_
#define BRINDLEX_PLATFORM_POSIX_RETRY_H_

#include <cerrno>
#include <type_traits>

namespace brindlex::platform {

// Calls system_call until it does anything but fail with EINTR, and returns
// its last result. A call fails when it returns -1, or a null pointer for the
// calls that return one; errno is judged only after a failure. A call that
// returns a pointer gets errno cleared before every attempt, so a null
// pointer that is no failure (readdir() at the end) keeps errno 0; one that
// returns -1 sets errno whenever it fails, so its attempts clear nothing.
// Never use it for close(): the descriptor is gone after an interrupted
// close.
template <typename SystemCall>
auto RetryInterrupted(SystemCall system_call) {
  for (;;) {
    using Result = decltype(system_call());
    if constexpr (std::is_pointer_v<Result>) {
      errno = 0;
      Result result = system_call();
      if (result != nullptr || errno != EINTR) return result;
    } else {
      Result result = system_call();
      if (result != -1 || errno != EINTR) return result;
    }
  }
}

}  // namespace brindlex::platform

#endif  // BRINDLEX_PLATFORM_POSIX_RETRY_H_
