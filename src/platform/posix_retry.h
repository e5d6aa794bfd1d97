// RetryInterrupted: a POSIX call repeated for as long as a signal interrupts it.
#ifndef BRINDLEX_PLATFORM_POSIX_RETRY_H_
#define BRINDLEX_PLATFORM_POSIX_RETRY_H_

#include <cerrno>
#include <type_traits>

namespace brindlex::platform {

// Calls system_call until it does anything but fail with EINTR, and returns
// its last result. A call fails when it returns -1, or a null pointer for the
// calls that return one. errno is cleared before every attempt, so a null
// pointer that is no failure (readdir() at the end) keeps errno 0. Never use
// it for close(): the descriptor is gone after an interrupted close.
template <typename SystemCall>
auto RetryInterrupted(SystemCall system_call) {
  for (;;) {
    errno = 0;
    auto result = system_call();
    bool failed = false;
    if constexpr (std::is_pointer_v<decltype(result)>) {
      failed = result == nullptr;
    } else {
      failed = result == -1;
    }
    if (!failed || errno != EINTR) return result;
  }
}

}  // namespace brindlex::platform

#endif  // BRINDLEX_PLATFORM_POSIX_RETRY_H_
