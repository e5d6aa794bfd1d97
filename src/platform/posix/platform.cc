// SPDX-License-Identifier: MIT
#include "platform/posix/platform.h"

#include <memory>

namespace brindlex::platform {

// Hands the caller sole ownership of a PosixPlatform behind the Platform interface.
std::unique_ptr<Platform> NewPlatform() {
  return std::make_unique<posix::PosixPlatform>();
}

}  // namespace brindlex::platform
