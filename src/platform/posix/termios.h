// SPDX-License-Identifier: MIT
// A termios flag set from the int-typed flag macros.
#ifndef BRINDLEX_PLATFORM_POSIX_TERMIOS_H_
#define BRINDLEX_PLATFORM_POSIX_TERMIOS_H_

#include <termios.h>

namespace brindlex::platform::posix {

constexpr tcflag_t Flags(int flags) {
  return static_cast<tcflag_t>(flags);
}

}  // namespace brindlex::platform::posix

#endif  // BRINDLEX_PLATFORM_POSIX_TERMIOS_H_
